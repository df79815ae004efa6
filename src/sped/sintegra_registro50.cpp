/*
 * Turns the header rows of the work tables into register 50 lines. A small table of passes says
 * which work table and TIPO to read, which emitter letter to declare and whether the partner is a
 * supplier. One loop serves the passes: it binds the period, walks the distinct rows, looks up the
 * partner by code, has the line formatted and hands it over with a callback for its error block.
 * The error text, the counts and the result run on from pass to pass, and an interruption ends the
 * whole register.
 */
#include "sped/sintegra_registro50.h"

#include <QDateTime>

namespace sped {

namespace {

// What sets one pass apart from the next; the loop itself holds no knowledge of outputs or
// purchases beyond these fields. TIPO is bound as a parameter, while the table name is written
// into the SQL, so it must stay a literal of this file.
struct Passe50 {
    const char* tabela;
    const char* tipo;
    const char* emitente;
    const char* titulo;
    bool fornecedor;  // the partner is a supplier of c000009, not a client of c000007
};

// The order here is the order of the lines in the file: outputs, own entries, then purchases. The
// first two passes read the same table and differ only in TIPO.
const Passe50 kPasses[] = {
    {"SINTEGRA_SAIDA", "S", "P", "-REGISTRO 50 - Saida", false},
    {"SINTEGRA_SAIDA", "E", "P", "-REGISTRO 50 - Saida", false},
    {"SINTEGRA_ENTRADA", "E", "T", "-REGISTRO 50 - Entrada", true},
};

// Identical rows give one line; rows of one date follow the invoice, CFOP and rate.
// The date and the time of day apart: each is cheaper to read than the whole.
const char* const kColunas =
    "NOTAFISCAL, cast(DATA as date) as DIA, cast(DATA as time) as HORA, MODELO_NF, SERIE, SUBSERIE, ESPECIE, CPF_CLIENTE, CNPJ_CLIENTE, IE_CLIENTE, UF_IE_CLIENTE, "
    "CFOP, NOTA_CANCELADA, CODIGO_CLIENTE, VALOR_ICMS_ISENTAS, VALOR_ICMS_OUTRAS, ALIQUOTA_ICMS, VALOR_CONTABIL, "
    "BASE_ICMS, VALOR_ICMS_CREDITADO, CODIGO";

// The upper bound is exclusive, so an invoice stamped at any hour of the last day is still inside
// the period. The sort keys must stay in step with the key columns given to LinhasDistintas below.
QString sqlLinhas(const Passe50& p) {
    return QStringLiteral("select %1 from %2 where TIPO = :TIPO and DATA >= :INICIO and DATA < :DEPOIS and "
                          "MODELO_NF in ('01', '1A', '03', '06', '04', '55', '22') "
                          "order by DATA, CODIGO, CFOP, ALIQUOTA_ICMS")
        .arg(QLatin1String(kColunas), QLatin1String(p.tabela));
}

}  // namespace

bool sRegistro50(ContextoRegistro& contexto, QString& erro, int& aceitos, int& recusados) {
    bool resultado = true;
    for (const Passe50& passe : kPasses) {
        ParceirosSintegra parceiros(contexto.transacao, passe.fornecedor);
        db::Consulta q(contexto.transacao, sqlLinhas(passe));
        q.param(QStringLiteral("TIPO"), QString::fromLatin1(passe.tipo));
        vincularPeriodo(q, contexto);
        // DATA is selected as DIA and HORA, so the two together stand for the first sort key;
        // CODIGO, CFOP and ALIQUOTA_ICMS follow as in the order by.
        LinhasDistintas linhas(q, {QStringLiteral("DIA"), QStringLiteral("HORA"), QStringLiteral("CODIGO"),
                                   QStringLiteral("CFOP"), QStringLiteral("ALIQUOTA_ICMS")});
        const auto s = [&linhas](const char* coluna) { return linhas.linha().texto(QString::fromLatin1(coluna)); };
        const auto v = [&linhas](const char* coluna) { return textoValor(linhas.linha(), QString::fromLatin1(coluna)); };
        while (linhas.proxima()) {
            const LinhaSintegra& l = linhas.linha();
            const QString numero = numeroNotaRegistro(s("NOTAFISCAL"));
            const ParceiroSintegra& parceiro = parceiros.ler(s("CODIGO_CLIENTE"));
            const QString data = l.data(QStringLiteral("DIA")).toString(QStringLiteral("dd/MM/yyyy"));
            // The document, state registration and state come from different places: a purchase
            // takes the registration from the supplier's record, an output from the work-table
            // row, and both take document and state from the partner.
            const QString resposta = contexto.formatador.Registro50(
                {parceiro.documento, passe.fornecedor ? ieSintegra(parceiro.ie) : s("IE_CLIENTE"), data,
                 parceiro.uf, s("MODELO_NF"), s("SERIE"), numero, s("CFOP"), QString::fromLatin1(passe.emitente),
                 v("VALOR_CONTABIL"), v("BASE_ICMS"), v("VALOR_ICMS_CREDITADO"), v("VALOR_ICMS_ISENTAS"),
                 v("VALOR_ICMS_OUTRAS"), v("ALIQUOTA_ICMS"), s("NOTA_CANCELADA")});
            entregarLinha(contexto, resposta, numero, [&] {
                const auto n = [&l](const char* coluna) { return textoNumero(l, QString::fromLatin1(coluna)); };
                return blocoErroRegistro(QString::fromLatin1(passe.titulo), {
                    QStringLiteral("    Codigo.....: ") + s("CODIGO"),
                    QStringLiteral("    Fornecedor.: ") + parceiro.nome,
                    QStringLiteral("    Emissao....: ") + data,
                    QStringLiteral("    Modelo.....: ") + s("MODELO_NF"),
                    QStringLiteral("    Serie......: ") + s("SERIE"),
                    QStringLiteral("    Nota Fiscal: ") + numero,
                    QStringLiteral("    CFOP.......: ") + s("CFOP"),
                    QStringLiteral("    Valor_Total: ") + n("VALOR_CONTABIL"),
                    QStringLiteral("    Base ICMS..: ") + n("BASE_ICMS"),
                    QStringLiteral("    Valor ICMS.: ") + n("VALOR_ICMS_CREDITADO"),
                    QStringLiteral("    Isenta.....: ") + n("VALOR_ICMS_ISENTAS"),
                    QStringLiteral("    Outras.....: ") + n("VALOR_ICMS_OUTRAS"),
                    QStringLiteral("    Aliquota...: ") + textoAliquota(l, QStringLiteral("ALIQUOTA_ICMS")),
                    QStringLiteral("    Situacao...: ") + s("NOTA_CANCELADA")});
            }, erro, aceitos, recusados, resultado);
            // Tested after the line is delivered, so the counts already include it.
            if (contexto.interrompido())
                return resultado;
        }
    }
    return resultado;
}

}  // namespace sped
