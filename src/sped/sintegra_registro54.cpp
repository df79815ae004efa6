/*
 * Writes the item lines of register 54, joining invoices and items in memory instead of in SQL.
 * Each pass first loads its items, grouped by invoice code and sorted by item number, then walks
 * the invoices of the period and picks up each one's group. An item row becomes either a product
 * line or a charge line, depending on its item number. The counts, error text and result are
 * carried through the three passes, and the flag that asks for register 75 is raised before any of
 * them.
 */
#include "sped/sintegra_registro54.h"

#include <algorithm>

namespace sped {

namespace {

// Names the pair of tables of one pass. Both are read with the same TIPO, so an invoice finds its
// items only when the two tables were filled with matching types and codes.
struct Passe54 {
    const char* notas;
    const char* itens;
    const char* tipo;
    const char* titulo;
    bool entrada;  // a supplier's invoice: the CNPJ is the supplier's, as stored
};

// Own entries share their tables with the outputs and are told apart by TIPO "E". The third pass
// also uses "E", but on the purchase tables, so the type alone does not identify a pass.
const Passe54 kPasses[] = {
    {"SINTEGRA_SAIDA", "SINTEGRA_SAIDA_ITEM", "S", "-REGISTRO 54 - Saida", false},
    {"SINTEGRA_SAIDA", "SINTEGRA_SAIDA_ITEM", "E", "-REGISTRO 54 - Entrada Emitida", false},
    {"SINTEGRA_ENTRADA", "SINTEGRA_ENTRADA_ITEM", "E", "-REGISTRO 54 - Entrada", true},
};

// One row per invoice as long as its header rows agree in these columns (the
// date and the time of day apart: each is cheaper to read than the whole).
QString sqlNotas(const Passe54& p) {
    // VALOR_DESPESAS is selected for the company's own invoices only. The query sorts by DATA and
    // CODIGO, the same columns that separate one invoice from the next in the loop.
    const QString colunas =
        QStringLiteral("NOTAFISCAL, MODELO_NF, SERIE, CNPJ_CLIENTE, CODIGO, cast(DATA as date) as DIA, "
                       "cast(DATA as time) as HORA, SUBSERIE, ESPECIE, CPF_CLIENTE, "
                       "IE_CLIENTE, UF_IE_CLIENTE, NOTA_CANCELADA, CODIGO_CLIENTE") +
        (p.entrada ? QString() : QStringLiteral(", VALOR_DESPESAS"));
    return QStringLiteral("select %1 from %2 where TIPO = :TIPO and DATA >= :INICIO and DATA < :DEPOIS and "
                          "MODELO_NF in ('01', '1A', '03', '06', '55', '22') order by DATA, CODIGO")
        .arg(colunas, QLatin1String(p.notas));
}

// The items of the pass in one read, each invoice's own by its code (so an
// invoice of another series or partner with the same number keeps its items
// to itself); each invoice's are put in their order here.
QString sqlItens(const Passe54& p) {
    // The position of NUM_ITEM matters: the sort in sRegistro54 reads it by index 1, so a column
    // put before it would change the order of the items. There is no period condition here; items
    // of an invoice outside the period are loaded but never looked up.
    return QStringLiteral("select CODNOTA, NUM_ITEM, CD_PRODUTO, S_TRIB, CFOP, QUANTIDADE, TOTAL, SUBTOTAL, "
                          "VALOR_DESCONTO, FRETE, SEGURO, VALOR_IPI, OUTRAS_DESPESAS, BASE_ICMS, BASE_ICMS_SUBST, "
                          "ALIQUOTA_ICMS from %1 where TIPO = :TIPO")
        .arg(QLatin1String(p.itens));
}

// An invoice code as the engine compares it: trailing blanks do not count.
QString chaveNota(const QString& codigo) {
    // Only blanks at the end are cut: "123  " becomes "123", while " 123" stays as it is. Both
    // sides of the lookup must pass through here, or a padded code would not find its items.
    qsizetype n = codigo.size();
    while (n > 0 && codigo.at(n - 1) == u' ')
        --n;
    return codigo.left(n);
}

}  // namespace

// Loads the items before the invoices in each pass, then delivers one line per item of each
// invoice found. An invoice without items writes nothing.
bool sRegistro54(ContextoRegistro& contexto, QString& erro, int& aceitos, int& recusados) {
    // Raised before any row is read, so it is set even when the period has no invoices.
    contexto.registro75 = true;
    bool resultado = true;
    for (const Passe54& passe : kPasses) {
        ParceirosSintegra fornecedores(contexto.transacao, true);
        const QString tipo = QString::fromLatin1(passe.tipo);
        // Belongs to one pass: outputs and own entries live in the same table, and a map kept
        // across passes would mix their items.
        QHash<QString, std::vector<LinhaSintegra>> itens;
        {
            db::Consulta i(contexto.transacao, sqlItens(passe));
            i.param(QStringLiteral("TIPO"), tipo);
            LinhaSintegra::Colunas colunas;
            while (i.proxima()) {
                // The column layout is taken from the first row and shared by the rest, so the
                // names are resolved once for the whole read.
                if (!colunas)
                    colunas = LinhaSintegra::colunasDe(i);
                itens[chaveNota(i.texto(QStringLiteral("CODNOTA")))].emplace_back(i, colunas);
            }
            // Index of NUM_ITEM in the select list of sqlItens, counted from zero after CODNOTA.
            constexpr int kNumItem = 1;
            for (auto& daNota : itens)
                std::stable_sort(daNota.begin(), daNota.end(), [](const LinhaSintegra& a, const LinhaSintegra& b) {
                    // The sort is stable, so items with equal numbers keep the order in which the
                    // query gave them.
                    return compararValores(a.valor(kNumItem), b.valor(kNumItem)) < 0;
                });
        }
        db::Consulta consultaNotas(contexto.transacao, sqlNotas(passe));
        consultaNotas.param(QStringLiteral("TIPO"), tipo);
        vincularPeriodo(consultaNotas, contexto);
        LinhasDistintas notas(consultaNotas, {QStringLiteral("DIA"), QStringLiteral("HORA"), QStringLiteral("CODIGO")});
        const auto nota = [&notas](const char* coluna) { return notas.linha().texto(QString::fromLatin1(coluna)); };
        while (notas.proxima()) {
            const QString numero = numeroNotaRegistro(nota("NOTAFISCAL"));
            // Outside the purchase pass the supplier stays an empty record and the CNPJ comes from
            // the invoice row.
            const ParceiroSintegra fornecedor =
                passe.entrada ? fornecedores.ler(nota("CODIGO_CLIENTE")) : ParceiroSintegra{};
            const QString cnpj = passe.entrada ? fornecedor.documento : nota("CNPJ_CLIENTE");
            // An empty list to loop over when the invoice has no items. As both sides of the
            // conditional are then lvalues of one type, the found vector is used in place and not
            // copied.
            static const std::vector<LinhaSintegra> kNenhum;
            const auto achados = itens.constFind(chaveNota(nota("CODIGO")));
            for (const LinhaSintegra& i : achados == itens.constEnd() ? kNenhum : *achados) {
                const auto item = [&i](const char* coluna) { return i.texto(QString::fromLatin1(coluna)); };
                const auto valor = [&i](const char* coluna) { return textoValor(i, QString::fromLatin1(coluna)); };
                const auto comoNumero = [&i](const char* coluna) { return textoNumero(i, QString::fromLatin1(coluna)); };
                // An item declares its gross value (quantity × price) and its discount; a
                // charge row (991 freight, 992 insurance ... 999 other expenses) its amount
                // in the discount-or-expenses field. The charges and IPI are declared once.
                const bool encargo = item("NUM_ITEM").trimmed().toInt() >= 991;
                const core::Moeda desconto = i.moeda(QStringLiteral("VALOR_DESCONTO"));
                // TOTAL is stored net of the discount, so the gross value is rebuilt: TOTAL 90,00
                // with discount 10,00 declares 100,00 as product and 10,00 as discount. A charge
                // row with TOTAL 50,00 declares 0,00 as product and 50,00 in the other field.
                const core::Moeda produto =
                    encargo ? core::Moeda() : i.moeda(QStringLiteral("TOTAL")) + desconto;
                const core::Moeda acessorias = encargo ? i.moeda(QStringLiteral("TOTAL")) : desconto;
                const QString resposta = contexto.formatador.Registro54(
                    {cnpj, nota("MODELO_NF"), nota("SERIE"), numero, item("CFOP"), item("S_TRIB"),
                     item("NUM_ITEM"), item("CD_PRODUTO"), textoQuantidade(i, QStringLiteral("QUANTIDADE")),
                     produto.texto(2, u','), acessorias.texto(2, u','), valor("BASE_ICMS"), valor("BASE_ICMS_SUBST"),
                     valor("VALOR_IPI"), valor("ALIQUOTA_ICMS")});
                entregarLinha(contexto, resposta, numero, [&] {
                    QStringList linhas;
                    // The supplier's name heads the block only for purchases, where it was looked
                    // up.
                    if (passe.entrada)
                        linhas << QStringLiteral("    Fornecedor.......: ") + fornecedor.nome;
                    linhas << QStringLiteral("    CNPJ.............: ") + nota("CNPJ_CLIENTE")
                           << QStringLiteral("    Modelo...........: ") + nota("MODELO_NF")
                           << QStringLiteral("    Serie............: ") + nota("SERIE")
                           << QStringLiteral("    Nota Fiscal......: ") + numero
                           << QStringLiteral("    CFOP.............: ") + item("CFOP")
                           << QStringLiteral("    CST..............: ") + item("S_TRIB")
                           << QStringLiteral("    Nº Item..........: ") + item("NUM_ITEM")
                           << QStringLiteral("    Codigo Produto...: ") + item("CD_PRODUTO")
                           << QStringLiteral("    Quantidade.......: ") + comoNumero("QUANTIDADE")
                           << QStringLiteral("    Valor Produto....: ") +
                                  comoNumero(tipo == QLatin1String("E") && !passe.entrada ? "SUBTOTAL" : "TOTAL")
                           << QStringLiteral("    Valor Desconto...: ") + comoNumero("VALOR_DESCONTO")
                           << QStringLiteral("    Base ICMS........: ") + comoNumero("BASE_ICMS")
                           << QStringLiteral("    Base ICMS Subst..: ") + comoNumero("BASE_ICMS_SUBST")
                           << QStringLiteral("    Valor IPI........: ") + comoNumero("VALOR_IPI")
                           << QStringLiteral("    Aliquota ICMS....: ") +
                                  textoAliquota(i, QStringLiteral("ALIQUOTA_ICMS"));
                    return blocoErroRegistro(QString::fromLatin1(passe.titulo), linhas);
                }, erro, aceitos, recusados, resultado);
                if (contexto.interrompido())
                    return resultado;
            }
            // The inner test is not reached for an invoice without items, so the request to stop
            // is tested here as well.
            if (contexto.interrompido())
                return resultado;
        }
    }
    return resultado;
}

}  // namespace sped
