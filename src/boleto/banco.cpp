/*
 * Turns bank codes into layout objects and supplies what the layouts share: the remittance byte
 * stream, the barcode frame and the typeable line. cobrancaDoBanco maps a code to a kind,
 * setTipoCobranca swaps in its layout, and the facade forwards calls to that object. The base
 * methods are defaults for a bank to override. Check digits come from one calculator, Modulo,
 * whose settings last from one call to the next. Records pass through Remessa, which checks and
 * counts them and holds the bytes until a slice is full or concluir is called.
 */
#include "boleto/banco.h"

#include "boleto/bancos/bancobrasil.h"
#include "boleto/bancos/banrisul.h"
#include "boleto/bancos/bradesco.h"
#include "boleto/bancos/caixa.h"
#include "boleto/bancos/itau.h"
#include "boleto/bancos/santander.h"
#include "boleto/boleto.h"
#include "boleto/erro.h"
#include "core/codigo_pagina.h"

#include <QStringTokenizer>

#include <QFileInfo>

namespace boleto {

namespace {

const QDate kBaseFator(2000, 7, 3);
const QString kEnderecoForum = QStringLiteral("https://forum.ombrisa.com.br");

std::unique_ptr<TDUVoBancoClass> criarLayout(TDUVoTipoCobranca tipo, TDUVoBanco* banco) {
    switch (tipo) {
    case cobBancoDoBrasil:
        return std::make_unique<TDUVoBancoBrasil>(banco);
    case cobBradesco:
        return std::make_unique<TDUVoBancoBradesco>(banco);
    case cobItau:
        return std::make_unique<TDUVoBancoItau>(banco);
    case cobCaixaEconomica:
        return std::make_unique<TDUVoCaixaEconomica>(banco);
    case cobSantander:
        return std::make_unique<TDUVoBancoSantander>(banco);
    case cobBanrisul:
        return std::make_unique<TDUVoBanrisul>(banco);
    default:
        // Kinds whose layout this version lacks work as the plain base: no bank, remittance refused.
        return std::make_unique<TDUVoBancoClass>(banco);
    }
}

}  // namespace

namespace {
constexpr qsizetype kFatia = qsizetype(1) << 20;
}

void Remessa::gravarEm(QIODevice* arquivo, const QString& onde) {
    arquivo_ = arquivo;
    onde_ = onde;
    // Room for a full slice and two more records: at width 400, 804 bytes extra. The size is
    // tested after a whole text is appended, so two records started just under the limit still
    // fit.
    bytes_.reserve(kFatia + 2 * (largura_ + 2));
}

void Remessa::anexar(QStringView texto) {
    for (QStringView registro : QStringTokenizer(texto, u"\r\n")) {
        // Counted before the width check, so the message gives the position from 1. A text ending
        // in CR LF yields one more, empty, record and is refused.
        ++registros_;
        // The records hold only the banks' characters (campos.h): one byte each.
        const qsizetype antes = bytes_.size();
        const qsizetype tamanho = core::anexarWindows1252(bytes_, registro);
        if (tamanho != largura_)
            throw Erro(QStringLiteral("O registro %1 do arquivo de remessa tem %2 posições em vez de %3: o arquivo "
                                      "não foi gravado.")
                           .arg(registros_)
                           .arg(tamanho)
                           .arg(largura_));
        // A copy of its own, since descarregar empties bytes_ and last() must still answer
        // afterwards.
        ultimo_ = bytes_.sliced(antes, tamanho);
        bytes_ += "\r\n";
    }
    // The same megabyte over and over: memory touched once, and writes the kernel takes cheaply.
    if (arquivo_ && bytes_.size() >= kFatia)
        descarregar();
}

void Remessa::descarregar() {
    if (!arquivo_ || bytes_.isEmpty())
        return;
    if (arquivo_->write(bytes_.constData(), bytes_.size()) != bytes_.size())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo de remessa em %1: %2")
                       .arg(onde_, arquivo_->errorString()));
    // resize(0) keeps the reserved memory for the next slice.
    bytes_.resize(0);
}

QString Remessa::last() const { return core::deWindows1252(ultimo_); }

QStringList Remessa::registros() const {
    QStringList r;
    r.reserve(registros_);
    // The width check makes the stride fixed: at width 400, record 2 starts at byte 804.
    for (qsizetype i = 0; i < registros_; ++i)
        r.append(core::deWindows1252(bytes_.sliced(i * (largura_ + 2), largura_)));
    return r;
}

TDUVoBancoClass::TDUVoBancoClass(TDUVoBanco* banco) : banco_(banco) {}

TDUVoBoleto& TDUVoBancoClass::boleto() const { return *banco_->DUVoBoleto(); }

QString TDUVoBancoClass::LocalPagamento() const {
    return QStringLiteral("Pagar preferencialmente nas agencias do %1").arg(fNome);
}

QString TDUVoBancoClass::GerarFatorVencimento(const QDate& vencimento) const {
    if (!vencimento.isValid())
        return QStringLiteral("0000");
    // The factor counts from 07/10/1997; an earlier date would read as "no due date" (0000) or, further back,
    // as a date of the next cycle.
    if (vencimento < QDate(1997, 10, 7))
        throw Erro(QStringLiteral("Data de vencimento %1 anterior a 07/10/1997, a data base do fator de vencimento.")
                       .arg(vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    // The factor restarts at 1000 every 9000 days (first on 2025-02-22); mod keeps the sign of d.
    const long long d = kBaseFator.daysTo(vencimento);
    // 2025-02-21 is 8999 days on and gives 9999; 2025-02-22 is 9000, remainder 0, and gives 1000.
    // Before the base the remainder is negative: 1997-10-08 is -999 and gives 0001.
    long long fator = d % 9000 + 1000;
    if (fator < 0)
        fator = 0;
    return InteiroZeros(fator, 4);
}

QString TDUVoBancoClass::CalcularDVCodigoBarras(const QString& codigo) {
    // Restores the standard settings first, because MontarLinhaDigitavel leaves modulo 10 in the
    // shared calculator.
    Modulo.CalculoPadrao();
    Modulo.Documento = codigo;
    Modulo.Calcular();
    const int d = Modulo.DigitoFinal;
    // The barcode has one position for the digit and does not use 0 there, so any result outside 1
    // to 9 becomes 1.
    return (d >= 1 && d <= 9) ? QString::number(d) : QStringLiteral("1");
}

QString TDUVoBancoClass::FormatarValorMoraRemessa(int largura, const TDUVoTitulo& titulo) const {
    bool ok = false;
    // Builds a power of ten as text, and the loop below counts its places back: 2 gives 100, then
    // casas 2. A negative setting counts as 0 places; one too long for 64 bits falls back to 2.
    long long fator = (QStringLiteral("1") + QString(std::max(CasasDecimaisMoraJuros, 0), u'0')).toLongLong(&ok);
    if (!ok)
        fator = 100;
    int casas = 0;
    for (long long f = fator; f > 1; f /= 10)
        ++casas;
    long long valor;
    if (casas <= 4) {
        valor = titulo.ValorMoraJuros.escalado(casas);
    } else {
        // dm already carries four decimal places, so five places take one more factor of 10: 15000
        // becomes 150000.
        valor = titulo.ValorMoraJuros.dm;
        for (int i = 4; i < casas; ++i)
            valor *= 10;
    }
    return InteiroZeros(valor, largura);
}

QString TDUVoBancoClass::CalcularDigitoVerificador(const TDUVoTitulo&) { return {}; }

int TDUVoBancoClass::CalcularTamMaximoNossoNumero(const QString&, const QString&, const QString&) {
    return banco_->TamanhoMaximoNossoNum();
}

QString TDUVoBancoClass::TipoOcorrenciaToCodRemessa(TDUVoTipoOcorrencia) const { return QStringLiteral("01"); }

QString TDUVoBancoClass::MontarCodigoBarras(const TDUVoTitulo&) { return {}; }

QString TDUVoBancoClass::MontarCampoNossoNumero(const TDUVoTitulo& titulo) { return titulo.NossoNumero(); }

// Cuts the 44-character barcode at fixed places: 0-3 bank and currency, 4 the check digit, 5-18
// due-date factor and value, 19-43 the free field. The three typed fields take the free field in
// runs of 5, 10 and 10.
QString TDUVoBancoClass::MontarLinhaDigitavel(const QString& b, const TDUVoTitulo&) {
    // Weights 2, 1, 2, 1 … from the right; the calculator keeps these settings afterwards.
    Modulo.FormulaDigito = TDUVoFormulaDigito::frModulo10;
    Modulo.MultiplicadorInicial = 1;
    Modulo.MultiplicadorFinal = 2;
    Modulo.MultiplicadorAtual = 2;
    // Each field ends in its own digit: 001912345 comes out as 00191.2345 and the digit.
    auto campo = [this](const QString& c) {
        Modulo.Documento = c;
        Modulo.Calcular();
        return c.left(5) + u'.' + c.mid(5) + QString::number(Modulo.DigitoFinal);
    };
    const QString campo1 = campo(b.mid(0, 3) + u'9' + b.mid(19, 5));
    const QString campo2 = campo(b.mid(24, 10));
    const QString campo3 = campo(b.mid(34, 10));
    return campo1 + u' ' + campo2 + u' ' + campo3 + u' ' + b.mid(4, 1) + u' ' + b.mid(5, 14);
}

QString TDUVoBancoClass::MontarCampoCodigoCedente(const TDUVoTitulo&) { return {}; }

QString TDUVoBancoClass::MontarCampoCarteira(const TDUVoTitulo& titulo) { return titulo.Carteira(); }

// The default header raises, so a layout without one stops here instead of passing through the
// empty defaults below.
void TDUVoBancoClass::GerarRegistroHeader400(int, Remessa&) {
    RaiseFuncaoNaoImplementada(QStringLiteral("GerarRemessa400"));
}

QString TDUVoBancoClass::GerarRegistroHeader240(int) { RaiseFuncaoNaoImplementada(QStringLiteral("GerarRemessa240")); }

void TDUVoBancoClass::GerarRegistroTransacao400(const TDUVoTitulo&, Remessa&) {}

QString TDUVoBancoClass::GerarRegistroTransacao240(const TDUVoTitulo&) { return {}; }

void TDUVoBancoClass::GerarRegistroTrailler400(Remessa&) {}

QString TDUVoBancoClass::GerarRegistroTrailler240(qsizetype) { return {}; }

QString TDUVoBancoClass::CalcularNomeArquivoRemessa() const {
    const TDUVoBoleto& b = boleto();
    if (!b.NomeArqRemessa.isEmpty())
        return b.caminhoRemessa(b.NomeArqRemessa);
    const QString base = QStringLiteral("cb") + b.Relogio().date().toString(QStringLiteral("ddMM"));
    // A two-digit sequence has 99 names a day; past them the name would loop forever, so stop.
    for (int n = 1; n <= 99; ++n) {
        // On 5 March the candidates are cb050301.rem, cb050302.rem and so on; the first one not on
        // disk is taken.
        const QString candidato = b.caminhoRemessa(base + InteiroZeros(n, 2) + QStringLiteral(".rem"));
        if (!QFileInfo::exists(candidato))
            return candidato;
    }
    throw Erro(QStringLiteral("Todos os nomes de arquivo de remessa do dia (%1 a %2) já existem em %3. "
                              "Envie ou mova os arquivos anteriores, ou informe o nome do arquivo.")
                   .arg(base + QStringLiteral("01.rem"), base + QStringLiteral("99.rem"), b.caminhoRemessa({})));
}

void TDUVoBancoClass::RaiseFuncaoNaoImplementada(const QString& funcao) const {
    throw Erro(QStringLiteral("Função %1 não implementada  para o banco %2").arg(funcao, fNome) + u'\n' +
               QStringLiteral("Ajude no desenvolvimento do DUVoECF. ") + u'\n' +
               QStringLiteral("Acesse nosso Forum em: ") + kEnderecoForum);
}

QString TDUVoBancoClass::montarCodigoComDV(const TDUVoTitulo& titulo, const QString& campoLivre) {
    // 3 + 1 + 4 + 10 characters come before the free field, so campoLivre has to bring 25 to reach
    // 43. A value of 123.45 goes in as 0000012345.
    const QString codigo = InteiroZeros(fNumero, 3) + u'9' + GerarFatorVencimento(titulo.Vencimento()) +
                           InteiroZeros(titulo.ValorDocumento().centavos(), 10) + campoLivre;
    // The digit is worked out over the whole frame, then inserted as the fifth character.
    return codigo.left(4) + CalcularDVCodigoBarras(codigo) + codigo.mid(4);
}

TDUVoBanco::TDUVoBanco(TDUVoBoleto* boleto) : boleto_(boleto) {
    if (!boleto)
        throw Erro(QStringLiteral("Aowner deve ser do tipo TDUVoBoleto"));
    // The layout keeps a pointer to this object, which must therefore stay where it is.
    layout_ = criarLayout(cobNenhum, this);
}

// Layout versions, decimal places and other values set through the facade live in the layout
// object and go with it when the kind changes.
void TDUVoBanco::setTipoCobranca(TDUVoTipoCobranca tipo) {
    if (tipo == tipo_)
        return;
    // Has to run while the old layout is still there: a text equal to its default is dropped so
    // the new bank's takes over, while a different text stays.
    if (localPagamento_ == layout_->LocalPagamento())
        localPagamento_.clear();
    layout_ = criarLayout(tipo, this);
    tipo_ = tipo;
}

QString TDUVoBanco::LocalPagamento() {
    if (localPagamento_.isEmpty())
        localPagamento_ = layout_->LocalPagamento();
    return localPagamento_;
}

// Cuts blanks and control characters from the end only. A blank text becomes empty, and the next
// LocalPagamento() fills in the bank's default.
void TDUVoBanco::setLocalPagamento(const QString& texto) {
    qsizetype f = texto.size();
    while (f > 0 && texto[f - 1].unicode() <= 32)
        --f;
    localPagamento_ = texto.left(f);
}

TDUVoTipoCobranca cobrancaDoBanco(const QString& codigoBanco) {
    bool numero = false;
    // Read as a decimal number, so 033 and 33 are the same bank. Text that is no number reads as 0
    // and is refused with the unknown codes.
    switch (codigoBanco.trimmed().toInt(&numero)) {
    case 1: return cobBancoDoBrasil;
    case 33:
    case 353: return cobSantander;
    case 41: return cobBanrisul;
    case 104: return cobCaixaEconomica;
    case 237: return cobBradesco;
    case 341: return cobItau;
    default:
        throw Erro(QStringLiteral("O banco \"%1\" da conta do cedente não emite boletos neste sistema.")
                       .arg(codigoBanco.trimmed()));
    }
}

}  // namespace boleto
