// The pharmacy price table (tabela.dbf of the price-table service) over c000025.
#include "produtos/importa_preco.h"

#include "core/codigo_pagina.h"
#include "core/configuracao_local.h"
#include "core/erro.h"
#include "moeda/moeda.h"
#include "core/texto.h"
#include "db/erro.h"
#include "platform/dbf.h"

#include <QHash>

namespace produtos {

namespace {

// Holds the raw text of one table row. Prices are converted only when a product matches, so a
// malformed price fails that product alone and not the reading of the whole table.
struct LinhaTabela {
    QString pco1, pla1, principio;
};

// The code is filled to 6 characters with zeros and the name to 40 with spaces, so that the
// outcomes line up in the log.
QString linhaLog(const QString& codigo, const QString& produto, const char* fim) {
    return core::texto_justifica(codigo, 6, QStringLiteral("0"), QStringLiteral("E")) + QStringLiteral(" | ")
           + core::texto_justifica(produto, 40, QStringLiteral(" "), QStringLiteral("D")) + QString::fromUtf8(fim);
}

// The table is opened on the rows with a description; the first row read for
// a barcode is the one used.
QHash<QString, LinhaTabela> lerTabela(const QString& arquivo) {
    const platform::TabelaDbf t(arquivo);
    // The columns are checked before any row is read. A missing one raises the same error type as
    // an unreadable table, so the import stops before it touches the database.
    for (const char* campo : {"MED_BARRA", "MED_PCO1", "MED_PLA1", "MED_PRINCI", "MED_DES"})
        if (t.indiceCampo(QString::fromLatin1(campo)) < 0)
            throw platform::ErroDbf(QStringLiteral("Campo inexistente na tabela: ") + QString::fromLatin1(campo));
    QHash<QString, LinhaTabela> r;
    for (int i = 0; i < t.registros(); ++i) {
        // Deleted rows and rows with no description are dropped before their barcode is looked at,
        // so they cannot take the place of a later usable row with the same barcode.
        if (t.excluido(i) || t.bytes(i, QStringLiteral("MED_DES")).trimmed().isEmpty())
            continue;
        const QString barra = QString::fromLatin1(t.bytes(i, QStringLiteral("MED_BARRA")).trimmed());
        if (barra.isEmpty() || r.contains(barra))
            continue;
        r.insert(barra, {QString::fromLatin1(t.bytes(i, QStringLiteral("MED_PCO1")).trimmed()),
                         QString::fromLatin1(t.bytes(i, QStringLiteral("MED_PLA1")).trimmed()),
                         core::deWindows1252(t.bytes(i, QStringLiteral("MED_PRINCI")))});
    }
    return r;
}

// An empty price counts as zero, while text that does not parse throws. The caller catches that
// inside the product's savepoint and logs the product as failed.
core::Moeda preco(const QString& texto) {
    if (texto.isEmpty())
        return {};
    const auto m = core::Moeda::deTexto(texto);
    if (!m)
        throw core::Erro(QStringLiteral("Preço inválido na tabela: ") + texto);
    return *m;
}

}  // namespace

QString caminhoTabelaFarmacia() {
    return core::LeInistr(core::arquivoIniPrograma(), QStringLiteral("Caminhos"), QStringLiteral("TabelaPrecosFarmacia"),
                          QStringLiteral("C:\\abcfarma\\tabela.dbf"));
}

QString mensagemTabelaAusente(const QString& caminho) {
    return QStringLiteral("Não foi possível conectar ao arquivo \"") + caminho + QStringLiteral("\"! Favor verificar!");
}

QString mensagemImportacao(int atualizados) {
    return QStringLiteral("Atualização feita com sucesso!\nQuantidade: ") + QString::number(atualizados);
}

ResultadoImportacao importarTabelaFarmacia(db::Conexao& conexao, const QString& arquivo, const QString& caminho,
                                           const std::function<void(const QString&, int, int)>& progresso) {
    QHash<QString, LinhaTabela> tabela;
    try {
        // `arquivo` is the path opened and `caminho` the one shown to the user. Only a table error
        // is turned into the message; any other exception passes through unchanged.
        tabela = lerTabela(arquivo);
    } catch (const platform::ErroDbf&) {
        throw core::Erro(mensagemTabelaAusente(caminho));
    }
    struct Item {
        QString codigo, produto, codbarra, aplicacao;
        double fracao = 0;
    };
    QList<Item> itens;
    {
        // The products are copied into a list and the query goes out of scope before the first
        // update, so no cursor is open on c000025 while its rows change.
        db::Consulta q(conexao, QStringLiteral("select CODIGO, PRODUTO, CODBARRA, PRECO_PROMOCAO, AUTO_APLICACAO "
                                               "from c000025 order by CODIGO"));
        while (q.proxima())
            itens << Item{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                          q.texto(QStringLiteral("CODBARRA")), q.texto(QStringLiteral("AUTO_APLICACAO")),
                          q.real(QStringLiteral("PRECO_PROMOCAO"))};
    }
    ResultadoImportacao r;
    const int total = static_cast<int>(itens.size());
    int feitos = 0;
    try {
        for (const Item& p : itens) {
            QString linha;
            // The table's keys were trimmed when read, so the product's barcode is trimmed too;
            // otherwise padding would prevent a match.
            const auto achado = tabela.constFind(p.codbarra.trimmed());
            if (p.codbarra.trimmed().isEmpty() || achado == tabela.constEnd()) {
                linha = linhaLog(p.codigo, p.produto, "...  Não atualizado!");
            } else {
                // each product under a savepoint: one that fails is taken back alone
                conexao.executar(QStringLiteral("savepoint IMPORTA_PRECO"));
                try {
                    core::Moeda venda = preco(achado->pco1);
                    core::Moeda custo = preco(achado->pla1);
                    // `fracao` comes from PRECO_PROMOCAO. With 4 there, a table price of 10.00 is
                    // stored as 2.50; with 0 or less the table price is stored undivided.
                    if (p.fracao > 0) {
                        venda = venda / p.fracao;
                        custo = custo / p.fracao;
                    }
                    db::Consulta u(conexao, QStringLiteral("update c000025 set PRECOVENDA = :V, PRECOCUSTO = :C, "
                                                           "AUTO_APLICACAO = :A where CODIGO = :COD"));
                    u.param(QStringLiteral("V"), venda).param(QStringLiteral("C"), custo);
                    // AUTO_APLICACAO is written either way: a product that has a text gets its own
                    // back.
                    u.param(QStringLiteral("A"), p.aplicacao.isEmpty() ? achado->principio.left(60) : p.aplicacao);
                    u.param(QStringLiteral("COD"), p.codigo);
                    u.executar();
                    conexao.executar(QStringLiteral("release savepoint IMPORTA_PRECO"));
                    linha = linhaLog(p.codigo, p.produto, "...  ATUALIZADO!");
                    // Counted only after the update and the release have both succeeded, so the
                    // total matches the lines logged as updated.
                    ++r.atualizados;
                } catch (const std::exception&) {
                    // Rolling back to a savepoint leaves it in place, so it is also released
                    // before the next product sets the same name. If either statement fails, the
                    // outer handler undoes the whole import.
                    conexao.executar(QStringLiteral("rollback to savepoint IMPORTA_PRECO"));
                    conexao.executar(QStringLiteral("release savepoint IMPORTA_PRECO"));
                    linha = linhaLog(p.codigo, p.produto, "...  Barras inválida!");
                }
            }
            r.linhas << linha;
            // `feitos` advances only when there is a callback, which sees it run from 1 to
            // `total`.
            if (progresso)
                progresso(linha, ++feitos, total);
        }
        conexao.confirmar();
    } catch (...) {
        // Reached by whatever escapes the loop, including an exception from `progresso` or from
        // the commit. The products already updated are undone with the rest.
        conexao.desfazer();
        throw;
    }
    return r;
}

}  // namespace produtos
