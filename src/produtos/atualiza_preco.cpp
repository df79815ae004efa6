// The bulk price update over c000025.
#include "produtos/atualiza_preco.h"

#include "core/erro.h"
#include "core/postagem.h"

namespace produtos {

const char* const kInformePercentual = "Favor informar o percentual!";
const char* const kNenhumProduto = "Nenhum produto encontrado!";

namespace {

// The result is joined into the SQL text, so it must come from these fixed names and never from
// typed input. Produto has no column because it is selected by a code range, handled before this
// is called.
QString colunaSelecao(SelecaoPreco s) {
    switch (s) {
    case SelecaoPreco::Grupo:
        return QStringLiteral("CODGRUPO");
    case SelecaoPreco::Subgrupo:
        return QStringLiteral("CODSUBGRUPO");
    case SelecaoPreco::Fornecedor:
        return QStringLiteral("CODFORNECEDOR");
    case SelecaoPreco::Marca:
        return QStringLiteral("CODMARCA");
    case SelecaoPreco::Produto:
        break;
    }
    return {};
}

}  // namespace

QStringList produtosDaSelecao(db::Conexao& conexao, const AtualizacaoPreco& a) {
    QStringList r;
    if (a.selecao == SelecaoPreco::Produto) {
        // Both ends are included, and an inverted range finds nothing. As the codes compare as
        // text, "10" comes before "9", so the ends need the same zero padding as the stored codes.
        db::Consulta q(conexao, QStringLiteral("select CODIGO from c000025 where CODIGO between :DE and :ATE "
                                               "order by CODIGO"));
        q.param(QStringLiteral("DE"), a.de).param(QStringLiteral("ATE"), a.ate);
        while (q.proxima())
            r << q.texto(QStringLiteral("CODIGO"));
        return r;
    }
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000025 where ") + colunaSelecao(a.selecao)
                                + QStringLiteral(" = :C order by CODIGO"));
    q.param(QStringLiteral("C"), a.codigo);
    while (q.proxima())
        r << q.texto(QStringLiteral("CODIGO"));
    return r;
}

int atualizarPrecos(db::Conexao& conexao, const AtualizacaoPreco& a,
                    const std::function<void(int, int)>& progresso) {
    if (a.percentual == 0)
        throw core::Erro(QString::fromUtf8(kInformePercentual));
    const QStringList codigos = produtosDaSelecao(conexao, a);
    if (codigos.isEmpty())
        throw core::Erro(QString::fromUtf8(kNenhumProduto));
    if (progresso)
        progresso(0, static_cast<int>(codigos.size()));
    const bool sobreCusto = a.selecao == SelecaoPreco::Produto || a.selecao == SelecaoPreco::Grupo;
    // The whole run is one posting: a failure takes back every price already
    // changed instead of leaving them pending for somebody else's commit.
    core::postar(conexao, [&] {
        int feitos = 0;
        for (const QString& codigo : codigos) {
            // The prices are read again inside the posting, so the new one is worked out from the
            // row as it is then; a product gone since the selection is skipped.
            db::Consulta l(conexao, QStringLiteral("select PRECOCUSTO, PRECOVENDA from c000025 where CODIGO = :C"));
            l.param(QStringLiteral("C"), codigo);
            if (l.proxima()) {
                std::optional<core::Moeda> novo;
                if (a.percentual > 0) {
                    const core::Moeda base = l.moeda(sobreCusto ? QStringLiteral("PRECOCUSTO") : QStringLiteral("PRECOVENDA"));
                    // With 10 percent over a base of 50.00 this gives 50.00 + 5.00 = 55.00. In the
                    // cost selections the current sale price plays no part, so repeating the run
                    // gives the same result; over the sale price a second run compounds to 60.50.
                    novo = base + base * (a.percentual / 100.0);
                } else if (a.valor > core::Moeda()) {
                    // Only the sign of the percentage matters here: -1 and -50 both set the same
                    // fixed price.
                    novo = a.valor;
                }
                l.fechar();
                if (novo)
                    db::Consulta(conexao, QStringLiteral("update c000025 set PRECOVENDA = :P where CODIGO = :C"))
                        .param(QStringLiteral("P"), *novo)
                        .param(QStringLiteral("C"), codigo)
                        .executar();
            }
            // Counts products walked, including those whose price was left alone, so the progress
            // always reaches the total. The counter lives inside the posting and restarts with it.
            if (progresso)
                progresso(++feitos, static_cast<int>(codigos.size()));
        }
    });
    return static_cast<int>(codigos.size());
}

}  // namespace produtos
