// Field kinds of the remittance records and the checks numeric fields need.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "boleto/banco.h"
#include "boleto/dinheiro.h"
#include "boleto/erro.h"
#include "boleto/modelo.h"
#include "boleto/rotinas.h"
#include "core/texto.h"

namespace boleto {

// A numeric field, zeros in front. A longer value is refused, naming the field: cutting it would hand the
// bank another number.
QString campoN(const QString& v, int largura, const QString& campo = {});
// A count of days in a numeric field (protest, write-off), refused when it does not fit.
inline QString campoDias(long long dias, int largura, const QString& campo) {
    return campoN(QString::number(dias), largura, campo);
}
// The banks read printable ASCII only: accented letters lose their accents and anything else (a line break,
// a tab, an emoji) becomes one blank, so a field keeps its width and a record stays on its line.
QString textoDoBanco(const QString& texto);
// An alphanumeric field: reduced to the banks' characters before it is padded or cut to its width.
inline QString campoA(const QString& v, int largura) { return CompletarDireita(textoDoBanco(v), largura, u' '); }
// A bank's instruction code: digits from the bank's code list, never free text (that goes to the message
// lines). Empty gives `vazio` filled to the width; anything else is refused, naming the field.
QString codigoInstrucao(const QString& codigo, int largura, const QString& campo, QChar vazio = u'0');
// The number of a record within a CNAB 240 batch has five positions: past 99,999 records the file is refused
// rather than written with numbers that repeat.
QString numeroNoLote240(long long numero);
// A person's or company's name, upper-cased and in the banks' characters; CNAB 240 records get the same
// names as the CNAB 400 ones, which anexar upper-cases.
inline QString nome(const QString& texto) { return MaiusculasAZ(textoDoBanco(core::maiusculas(texto))); }
inline QString centavos(Dinheiro v, int largura) { return InteiroZeros(v.centavos(), largura); }
// A date with the pattern ("ddMMyy", "ddMMyyyy"); no date gives zeros.
inline QString campoData(const QDate& d, const QString& padrao) {
    return d.isValid() ? d.toString(padrao) : QString(padrao.size(), u'0');
}
inline QString zeros(int n) { return QString(n, u'0'); }
inline long long inteiroOuZero(const QString& texto) {
    bool ok = false;
    const long long n = texto.toLongLong(&ok);
    return ok ? n : 0;
}
inline long long diasEntre(const QDate& a, const QDate& b) { return std::llabs(a.daysTo(b)); }

// The fine date of a title; a fine without a date starts the day after the due date (never a date from 1899).
inline QDate dataDaMulta(const QDate& dataMulta, const QDate& vencimento) {
    if (dataMulta.isValid())
        return dataMulta;
    return vencimento.isValid() ? vencimento.addDays(1) : QDate();
}

// The digits of a tax number for a numeric field; a CNPJ with letters cannot be written there without
// losing them, so it is refused, naming the field.
QString digitosInscricao(const QString& cnpjcpf, const QString& campo);

// The movement code of a CNAB 240 segment P in the common FEBRABAN table.
QString codigoMovimento240Febraban(TDUVoTipoOcorrencia tipo);

// The person kind of a CNAB 240 record: "1" a person, "2" a company, "9" any other.
inline QString tipoInscricao240(TDUVoPessoa p) {
    switch (p) {
    case pFisica: return QStringLiteral("1");
    case pJuridica: return QStringLiteral("2");
    default: return QStringLiteral("9");
    }
}

// The payer kind of a CNAB 400 detail: "01" a person, "02" a company, "99" any other.
inline QString tipoInscricao400(TDUVoPessoa p) {
    return p == pFisica ? QStringLiteral("01") : p == pJuridica ? QStringLiteral("02") : QStringLiteral("99");
}

// The payer's street, number and complement as one address field.
inline QString enderecoSacado(const TDUVoSacado& s) { return s.Logradouro + u' ' + s.Numero + u' ' + s.Complemento; }

// Builds a record field by field; each field names its first position, so a slip in the table is caught at once.
class Registro {
public:
    Registro() { texto_.reserve(400); }
    Registro& em(int posicao, const QString& valor) {
        if (texto_.size() != posicao - 1)
            throw Erro(QStringLiteral("O campo da posição %1 do arquivo de remessa ficou na posição %2: o arquivo "
                                      "não foi gravado.").arg(posicao).arg(texto_.size() + 1));
        texto_ += textoDoBanco(valor);
        return *this;
    }
    QString fechar(int tamanho) const {
        if (texto_.size() != tamanho)
            throw Erro(QStringLiteral("Um registro do arquivo de remessa ficou com %1 posições em vez de %2: o "
                                      "arquivo não foi gravado.").arg(texto_.size()).arg(tamanho));
        return texto_;
    }

private:
    QString texto_;
};

// Appends upper-cased records; a text may hold several records joined by CR LF.
void anexar(Remessa& remessa, const QString& texto);

// The fine of a title as cents, for layouts whose fine field holds a value: a fixed fine is its own value,
// a percentage is taken of the title's value.
long long multaEmCentavos(const TDUVoTitulo& t);
// The fine as a percentage with `casas` decimals, for layouts whose field holds only a percentage: a fixed
// fine becomes its share of the title's value, rounded to the nearest unit of the field; a fine that cannot
// be written so (no title value, or over `largura` digits) is refused.
long long multaEmPercentual(const TDUVoTitulo& t, int casas, int largura);

// The CNAB 400 file trailer: "9", blanks, and its own sequence number.
inline QString traillerArquivo400(qsizetype registrosAntes) {
    Registro r;
    r.em(1, QStringLiteral("9")).em(2, Espacos(393)).em(395, InteiroZeros(registrosAntes + 1, 6));
    return r.fechar(400);
}

// Positions 1-17 of a CNAB 240 detail segment of the one batch: bank, batch
// "0001", kind "3", the segment's number in the batch, its letter, a blank,
// and the movement code.
inline Registro& inicioSegmento240(Registro& r, const QString& banco, int numero, const char* segmento,
                                    const QString& movimento) {
    return r.em(1, banco)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("3"))
        .em(9, numeroNoLote240(numero))
        .em(14, QLatin1String(segmento))
        .em(15, QStringLiteral(" "))
        .em(16, movimento);
}

// The CNAB 240 batch trailer of the one batch with no totals: the bank's number and the batch's record count.
inline QString traillerLote240(const QString& banco, long long registros) {
    Registro l;
    l.em(1, banco)
        .em(4, QStringLiteral("0001"))
        .em(8, QStringLiteral("5"))
        .em(9, Espacos(9))
        .em(18, InteiroZeros(registros, 6))
        .em(24, zeros(6))
        .em(30, zeros(17))
        .em(47, zeros(6))
        .em(53, zeros(17))
        .em(70, zeros(6))
        .em(76, zeros(17))
        .em(93, zeros(6))
        .em(99, zeros(17))
        .em(116, Espacos(8))
        .em(124, Espacos(117));
    return l.fechar(240);
}

// Positions 74-240 of a FEBRABAN CNAB 240 batch header, the same for the banks
// that keep to the standard: the company's name, two blank message lines, the
// remittance number, the recording date and no credit date.
inline Registro& fimHeaderLote240(Registro& l, const QString& nome, int numeroRemessa, const QDate& gravacao) {
    return l.em(74, campoA(nome, 30))
        .em(104, Espacos(40))
        .em(144, Espacos(40))
        .em(184, campoN(QString::number(numeroRemessa), 8))
        .em(192, gravacao.toString(QStringLiteral("ddMMyyyy")))
        .em(200, zeros(8))
        .em(208, Espacos(33));
}

// The CNAB 240 file trailer of a file with one batch; positions 30-35 (accounts) hold zeros or blanks by bank.
inline QString traillerArquivo240(const QString& banco, long long registros, QChar contas) {
    Registro a;
    a.em(1, banco)
        .em(4, QStringLiteral("9999"))
        .em(8, QStringLiteral("9"))
        .em(9, Espacos(9))
        .em(18, QStringLiteral("000001"))
        .em(24, InteiroZeros(registros, 6))
        .em(30, QString(6, contas))
        .em(36, Espacos(205));
    return a.fechar(240);
}

}  // namespace boleto
