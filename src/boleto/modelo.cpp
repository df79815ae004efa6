/*
 * Keeps the entry rules for issuer and title data: the setters normalise a value, refuse what the
 * bank or the slip cannot take, and store the rest. Widths and accepted codes are asked of the
 * component's bank at the moment of the call, so the bank has to be chosen before the values that
 * depend on it. A refusal is thrown before anything is stored, which leaves the old value in
 * place. The protest and negativação deadlines each pair a date with a day count, and atualizar
 * keeps the two in step with the due date.
 */
#include "boleto/modelo.h"

#include "boleto/impressao.h"
#include "boleto/erro.h"
#include "core/documentos.h"

#include <cstdlib>

namespace boleto {

namespace {

// "123" with width 4 gives "0123"; a text that is no whole number, or is 0, stays as given. A number with
// more digits than the bank's field is refused, naming the field: cutting it would be another account.
QString completarSeNumero(const QString& valor, int largura, bool aceitaZero, const QString& campo) {
    bool ok = false;
    const long long n = SemBrancosNasPontas(valor).toLongLong(&ok);
    if (ok && (aceitaZero ? n > 0 : n != 0)) {
        // The digits are counted on the parsed number, so leading zeros do not count: "00123" fits
        // a width of 4 and becomes "0123". A width of 0 or less switches the check off.
        if (largura > 0 && QString::number(n).size() > largura)
            throw Erro(QStringLiteral("%1 \"%2\" tem mais de %3 dígitos, o tamanho deste banco.")
                           .arg(campo, SemBrancosNasPontas(valor))
                           .arg(largura));
        return InteiroZeros(n, largura);
    }
    return valor;
}

// Gives back d itself when it is a working day, otherwise the Monday after it.
QDate proximoDiaUtil(QDate d) {
    while (!ehDiaUtil(d))
        d = d.addDays(1);
    return d;
}

}  // namespace

// Monday is 1 and Sunday 7. Only the weekday is looked at, so a holiday from Monday to Friday
// counts as a working day.
bool ehDiaUtil(const QDate& d) { return d.dayOfWeek() <= 5; }

void TDUVoCedente::setAgencia(const QString& valor) {
    if (valor != agencia_)
        agencia_ = completarSeNumero(valor, DUVoBoleto->Banco.TamanhoAgencia(), false, QStringLiteral("Agência"));
}

void TDUVoCedente::setConta(const QString& valor) {
    if (valor != conta_)
        conta_ = completarSeNumero(valor, DUVoBoleto->Banco.TamanhoConta(), false, QStringLiteral("Conta"));
}

// TipoInscricao must be set first, since it picks the rule: pFisica is checked as a CPF, any other
// type as a CNPJ. A value without usable characters clears the field.
void TDUVoCedente::setCNPJCPF(const QString& valor) {
    if (valor == cnpjcpf_)
        return;
    if (TipoInscricao == pFisica) {
        const QString digitos = ApenasDigitos(valor);
        if (digitos.isEmpty()) {
            cnpjcpf_.clear();
            return;
        }
        // Only the last 11 digits are used, which drops zeros filled in on the left. They are
        // stored punctuated: "12345678909" becomes "123.456.789-09".
        const QString cpf = digitos.right(11);
        if (!core::validarCpf(cpf))
            throw Erro(QStringLiteral("CPF do cedente inválido: %1").arg(valor));
        cnpjcpf_ = cpf.left(3) + u'.' + cpf.mid(3, 3) + u'.' + cpf.mid(6, 3) + u'-' + cpf.mid(9, 2);
        return;
    }
    // A CNPJ keeps its letters (the alphanumeric CNPJ): they are checked, never dropped.
    const QString caracteres = core::caracteresCnpj(valor);
    if (caracteres.isEmpty()) {
        cnpjcpf_.clear();
        return;
    }
    const QString cnpj = caracteres.right(14);
    if (cnpj.size() != 14 || !core::TestaCnpj(cnpj))
        throw Erro(QStringLiteral("CNPJ do cedente inválido: %1").arg(valor));
    cnpjcpf_ = cnpj.left(2) + u'.' + cnpj.mid(2, 3) + u'.' + cnpj.mid(5, 3) + u'/' + cnpj.mid(8, 4) + u'-' +
               cnpj.mid(12, 2);
}

// Takes its defaults from the component once, so later changes to the issuer do not reach these
// fields. The occurrence points back to this title, which therefore must keep its address; the
// list holds titles by pointer for that.
TDUVoTitulo::TDUVoTitulo(TDUVoBoleto* boleto) : boleto_(boleto) {
    OcorrenciaOriginal.Titulo = this;
    LocalPagamento = boleto->Banco.LocalPagamento();
    DataProcessamento = boleto->Relogio();
    CaracTitulo = boleto->Cedente.CaracTitulo;
    CarteiraEnvio = boleto->Cedente.ResponEmissao == tbCliEmite ? tceCedente : tceBanco;
}

void TDUVoTitulo::setNossoNumero(const QString& valor) {
    const QString digitos = ApenasDigitos(valor);
    // The limit depends on the carteira and the convênio, so both must be set before the number.
    // With a limit of 8, "123" is stored as "00000123".
    const int maximo = boleto_->Banco.CalcularTamMaximoNossoNumero(carteira_, digitos, boleto_->Cedente.Convenio);
    if (SemBrancosNasPontas(digitos).size() > maximo)
        throw Erro(QStringLiteral("Tamanho Máximo do Nosso Número é: %1").arg(maximo));
    nossoNumero_ = CompletarEsquerda(digitos, maximo, u'0');
}

void TDUVoTitulo::setCarteira(const QString& valor) {
    if (valor != carteira_)
        carteira_ = completarSeNumero(valor, boleto_->Banco.TamanhoCarteira(), true, QStringLiteral("Carteira"));
}

void TDUVoTitulo::setValorDocumento(Dinheiro valor) {
    // Rounding comes before the checks, so they judge the amount that will be printed:
    // 99.999.999,996 rounds up to 100.000.000,00 and is refused.
    const Dinheiro arredondado = Dinheiro::de(ArredondarABNT(valor.real(), 2));
    // The barcode carries the value in ten digits of cents; a sign or an eleventh digit would be another value.
    if (arredondado.dm < 0)
        throw Erro(QStringLiteral("O valor do título não pode ser negativo."));
    if (arredondado.centavos() > 9999999999LL)
        throw Erro(QStringLiteral("O valor do título não pode passar de R$ 99.999.999,99."));
    valorDocumento_ = arredondado;
}

void TDUVoTitulo::setCodigoMora(const QString& valor) {
    if (valor == codigoMora_)
        return;
    // An empty code is refused here, but the comparison above already lets it pass while the field
    // is still empty.
    if (valor.isEmpty() || !boleto_->Banco.CodigosMoraAceitos().contains(valor))
        throw Erro(QStringLiteral("Código de Mora/Juros informado não é permitido para este banco!"));
    codigoMora_ = valor;
}

void TDUVoTitulo::setCodigoGeracao(const QString& valor) {
    if (valor == codigoGeracao_)
        return;
    if (valor.isEmpty() || !boleto_->Banco.CodigosGeracaoAceitos().contains(valor))
        throw Erro(QStringLiteral("Código de Geração Inválido!"));
    codigoGeracao_ = valor;
}

// Checked only when a printer with the lCarne layout is linked. The total has to be raised first:
// with a total of 2, parcel 3 is refused until the total is 3.
void TDUVoTitulo::setParcela(int valor) {
    const auto* fc = boleto_->DUVoBoletoFC();
    if (fc && fc->LayOut == lCarne && valor > totalParcelas_)
        throw Erro(QStringLiteral("Numero da Parcela Atual deve ser menor que o Total de Parcelas do Carnê"));
    parcela_ = valor;
}

void TDUVoTitulo::setTotalParcelas(int valor) {
    const auto* fc = boleto_->DUVoBoletoFC();
    // The mirror of the check in setParcela: the total cannot drop below the current parcel.
    if (fc && fc->LayOut == lCarne && valor < parcela_)
        throw Erro(QStringLiteral("Numero da Parcela Atual deve ser menor ou igual o Total de Parcelas do Carnê"));
    totalParcelas_ = valor;
}

void TDUVoTitulo::setVencimento(const QDate& valor) {
    if (valor == vencimento_)
        return;
    vencimento_ = valor;
    atualizar(protesto_);
    atualizar(negativacao_);
}

// Fills in the missing half of a deadline, counted from the due date; without a due date it waits
// for setVencimento. A date already present is kept and its days are recounted: in calendar days,
// due on the 10th with 5 days gives the 15th, and moving the due date to the 12th leaves the 15th
// with 3 days.
void TDUVoTitulo::atualizar(Prazo& p) {
    if (!vencimento_.isValid())
        return;
    if (!p.data.isValid() && p.dias > 0) {
        if (p.tipo == diUteis) {
            QDate d = vencimento_;
            // Each step moves to the next day and then past a weekend: from a Friday, 2 days lead
            // to Monday and then Tuesday.
            for (int i = 0; i < p.dias; ++i)
                d = proximoDiaUtil(d.addDays(1));
            p.data = d;
        } else {
            p.data = vencimento_.addDays(p.dias);
        }
    }
    if (p.data.isValid()) {
        if (p.tipo == diUteis) {
            int dias = 0;
            // Counts the working days after the due date up to and including the deadline, so
            // Friday to Tuesday gives 2 again, matching the loop above.
            for (QDate d = vencimento_.addDays(1); d <= p.data; d = d.addDays(1))
                dias += ehDiaUtil(d) ? 1 : 0;
            p.dias = dias;
        } else {
            p.dias = static_cast<int>(std::llabs(vencimento_.daysTo(p.data)));
        }
    }
}

void TDUVoTitulo::setData(Prazo& p, const QDate& valor) {
    if (valor == p.data)
        return;
    p.data = (p.tipo == diUteis && valor.isValid()) ? proximoDiaUtil(valor) : valor;
    // With the old count left in place, clearing the date would make atualizar rebuild it from
    // those days.
    p.dias = 0;
    atualizar(p);
}

void TDUVoTitulo::setDias(Prazo& p, int valor) {
    if (valor == p.dias)
        return;
    p.dias = valor;
    // The old date would win over the new count in atualizar, so it is dropped. A count of zero or
    // less leaves the deadline without a date.
    p.data = QDate();
    atualizar(p);
}

void TDUVoTitulo::setTipo(Prazo& p, TDUVoTipoDiasIntrucao valor) {
    if (valor == p.tipo)
        return;
    p.tipo = valor;
    // A known count is kept and the date worked out anew in the other kind of day. A date entered
    // before the due date has no count yet, so it stays.
    if (p.dias > 0)
        p.data = QDate();
    atualizar(p);
}

// Both deadlines go through the same three helpers, each on its own Prazo, so changing one leaves
// the other alone.
void TDUVoTitulo::setDataProtesto(const QDate& v) { setData(protesto_, v); }
void TDUVoTitulo::setDiasDeProtesto(int v) { setDias(protesto_, v); }
void TDUVoTitulo::setTipoDiasProtesto(TDUVoTipoDiasIntrucao v) { setTipo(protesto_, v); }
void TDUVoTitulo::setDataNegativacao(const QDate& v) { setData(negativacao_, v); }
void TDUVoTitulo::setDiasDeNegativacao(int v) { setDias(negativacao_, v); }
void TDUVoTitulo::setTipoDiasNegativacao(TDUVoTipoDiasIntrucao v) { setTipo(negativacao_, v); }

}  // namespace boleto
