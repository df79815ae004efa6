/*
 * Checks, writes and deletes rows of the product table c000025, along with the rows of c000055 and
 * c000100 that go with them. A save starts from a column-to-value map: prepararProduto checks it,
 * completes it and builds the SQL text, then escreverLinha binds the map, runs the statement and
 * calls the held writes. gravarProduto puts that inside core::postar and logs afterwards, whereas
 * escreverProduto leaves the commit to its caller. The promotion clean-up and the stock count take
 * another path, emTransacaoCurta, which opens its own transaction and repeats the whole callback
 * on a lock conflict, so a callback must start afresh on each pass.
 */
#include "produtos/produto.h"
#include "produtos/grade.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "core/logs.h"
#include "moeda/moeda.h"
#include "core/texto.h"
#include "core/postagem.h"
#include "db/erro.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <cmath>

namespace produtos {

// A const at namespace scope is local to its source file by default; the extern declarations in
// the header are what let other files link to these two texts, so keep both places in step.
const char* const kGradeMenor =
    "A somatório do Estoque da Grade está MENOR que o Estoque atual do Produto! Deseja corrigir?";
const char* const kGradeMaior =
    "A somatório do Estoque da Grade está MAIOR que o Estoque atual do Produto! Correção obrigatória.";

namespace {

// Keeps ASCII digits only, so "789-1" gives "7891". QChar::isDigit would also accept digits of
// other scripts, which a barcode or product code cannot use.
QString digitos(const QString& s) {
    QString r;
    for (QChar ch : s)
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            r += ch;
    return r;
}

// Column names are joined into the SQL text because a name cannot be bound as a parameter. The
// map's keys therefore have to look like plain upper-case identifiers; "PRECOVENDA1" passes,
// "precovenda" or "A B" raises core::Erro.
void conferirColuna(const QString& coluna) {
    static const QRegularExpression nome(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (!nome.match(coluna).hasMatch())
        throw core::Erro(QStringLiteral("Coluna inválida no cadastro de produtos: %1").arg(coluna));
}

// Counts the movement lines of the product in c000032. The delete rule and the promotion clean-up
// both draw the line at two.
int movimentos(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select count(*) from c000032 where CODPRODUTO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return q.proxima() ? static_cast<int>(q.valor(0).toLongLong()) : 0;
}

// A short transaction of its own, run again on a lock conflict for about two
// seconds (another desk posting the same product at that moment).
void emTransacaoCurta(db::Conexao& conexao, const std::function<void(db::Transacao&)>& escrever) {
    // Started once, outside the loop, so the limit covers all the attempts together and not each
    // one.
    QElapsedTimer relogio;
    relogio.start();
    for (;;) {
        // Each pass opens a new transaction, because the one that met the conflict has been rolled
        // back and cannot carry the retry.
        db::Transacao t(conexao);
        try {
            escrever(t);
            t.confirmar();
            return;
        } catch (const db::Erro& e) {
            // The rollback comes before the wait, so no lock is held while sleeping. The clock is
            // read only after a failure: a conflict at 1900 ms still gets another pass, one at
            // 2100 ms goes to the caller, as does any other database error at once.
            t.desfazer();
            if (!e.ehConflitoDeBloqueio() || relogio.elapsed() > 2000)
                throw;
        }
        // Waits 20 to 79 ms. The random part keeps two desks that collided from retrying in step
        // and colliding again.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(60));
    }
}

}  // namespace

// Sale price, name and CFOP are left out on purpose of the map's use: conferirProduto treats a
// missing column as empty, so the defaults alone do not pass a save. With `hoje` 10/05/2024 the
// inventory date is 31/12/2023 at midnight.
Produto padroesProdutoNovo(const QDate& hoje, bool permiteCredito) {
    const QDateTime inventario(QDate(hoje.year() - 1, 12, 31), QTime(0, 0));
    return {
        {QStringLiteral("UNIDADE"), QStringLiteral("UN")},
        {QStringLiteral("ESTOQUE"), 0.0},
        {QStringLiteral("CST"), QStringLiteral("000")},
        {QStringLiteral("ALIQUOTA"), 17.0},
        {QStringLiteral("SITUACAO"), 0},
        {QStringLiteral("USA_BALANCA"), 2},
        {QStringLiteral("INVERTE_PRECO_QTD"), 2},
        {QStringLiteral("USA_SERIAL"), 0},
        {QStringLiteral("USA_GRADE"), 0},
        {QStringLiteral("TIPO"), QStringLiteral("00 - Mercadoria para Revenda")},
        {QStringLiteral("IAT"), QStringLiteral("T")},
        {QStringLiteral("IPPT"), QStringLiteral("T")},
        {QStringLiteral("FLAG_SIS"), QStringLiteral("S")},
        {QStringLiteral("SITUACAO_TRIBUTARIA"), QStringLiteral("T")},
        {QStringLiteral("INCIDENCIA_PISCOFINS"), QStringLiteral("NENHUMA")},
        {QStringLiteral("CSOSN"), permiteCredito ? QStringLiteral("101") : QStringLiteral("102")},
        {QStringLiteral("DATA_INVENTARIO"), inventario},
        {QStringLiteral("CUSTO_INVENTARIO"), 0.0},
        {QStringLiteral("ESTOQUE_INVENTARIO"), 0.0},
        {QStringLiteral("DATA_CADASTRO"), QDateTime(hoje, QTime(0, 0))},
    };
}

// Code "42" becomes "000042", then the twelve digits 978100000042, whose check digit is 9, giving
// 9781000000429. If that one is taken, 999100000042 gets check digit 2 and the result is
// 9991000000422. Nothing is stored here.
QString codigoBarrasGerado(db::Conexao& conexao, const QString& codigo) {
    const QString c = codigo.trimmed();
    // Six digits is the limit because the prefix takes six of the twelve that the check digit is
    // computed from. Comparing with digitos(c) also refuses signs, points and inner spaces, which
    // toLongLong might accept or turn into 0.
    if (c.isEmpty() || digitos(c) != c || c.size() > 6)
        throw core::Erro(QStringLiteral("Não é possível gerar o código de barras: o código do produto não é um número."));
    const QString seis = core::zerarcodigo(QString::number(c.toLongLong()), 6);
    QString barra = QStringLiteral("978100") + seis;
    barra += core::CalculaDigEAN13(barra);
    if (produtoComCodigoBarras(conexao, barra)) {
        barra = QStringLiteral("999100") + seis;
        barra += core::CalculaDigEAN13(barra);
    }
    return barra;
}

// Compares the 13th digit with the one computed from the first twelve: 9781000000429 is Valida,
// 9781000000428 is Invalida. Shorter codes, such as an eight-digit one, give SemConferencia
// instead of an error, and digits past the 13th are not looked at.
ConferenciaBarra conferirCodigoBarras(const QString& codbarra) {
    const QString d = digitos(codbarra);
    if (d.size() < 13)
        return ConferenciaBarra::SemConferencia;
    return core::CalculaDigEAN13(d.left(12)) == d.mid(12, 1) ? ConferenciaBarra::Valida : ConferenciaBarra::Invalida;
}

// A blank barcode returns before the query, so products saved without one are not reported as
// duplicates of each other.
std::optional<QString> produtoComCodigoBarras(db::Conexao& conexao, const QString& codbarra, const QString& exceto) {
    if (codbarra.trimmed().isEmpty())
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000025 where CODBARRA = :B and CODIGO <> :E"));
    q.param(QStringLiteral("B"), codbarra.trimmed()).param(QStringLiteral("E"), exceto);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("CODIGO"));
}

// The typed name is trimmed and upper-cased here to meet upper(PRODUTO) on the database side. When
// several products share the name, the lowest code is returned.
std::optional<ProdutoResumo> produtoMesmoNome(db::Conexao& conexao, const QString& nome, const QString& exceto) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, PRODUTO, PRECOVENDA from c000025 "
                                           "where upper(PRODUTO) = :N and CODIGO <> :E order by CODIGO"));
    q.param(QStringLiteral("N"), core::maiusculas(nome.trimmed())).param(QStringLiteral("E"), exceto);
    if (!q.proxima())
        return std::nullopt;
    return ProdutoResumo{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                         q.moeda(QStringLiteral("PRECOVENDA"))};
}

// The three-argument arg fills all places in one pass, so a "%1" inside a product name stays as
// text. The Brazilian locale writes 1234.5 as "1.234,50" whatever the machine's settings.
QString perguntaProdutoDuplicado(const ProdutoResumo& e) {
    return QStringLiteral("Existe um produto cadastrado com este nome!\r%1 - %2\rPreço de Venda: %3!\rDeseja prosseguir?")
        .arg(e.codigo, e.produto, QLocale(QLocale::Portuguese, QLocale::Brazil).toString(e.precovenda.toDouble(), 'f', 2));
}

// Stops at the first failure and names its column. A column absent from the map reads as 0 or
// empty and fails the same way, so even an update must carry price and name; a price text that
// does not convert to a number also counts as 0.
void conferirProduto(const Produto& p, bool exigeCfop) {
    if (p.value(QStringLiteral("PRECOVENDA")).toDouble() == 0)
        throw ErroProduto(QStringLiteral("Favor Informar O Preço de Venda!"), QStringLiteral("PRECOVENDA"));
    if (p.value(QStringLiteral("PRODUTO")).toString().trimmed().isEmpty())
        throw ErroProduto(QStringLiteral("Favor Informar O Nome do Produto!"), QStringLiteral("PRODUTO"));
    if (exigeCfop && p.value(QStringLiteral("IND_CFOP_VENDA_DENTRO")).toString().trimmed().isEmpty())
        throw ErroProduto(QStringLiteral("Favor preencher CFOP para venda dentro do estado!"),
                          QStringLiteral("IND_CFOP_VENDA_DENTRO"));
}

// Both totals come from one statement, and thus from one view of the data. The casts to four
// decimals keep floating-point tails out of the sum, so 0.1 + 0.2 meets a balance of 0.3 as equal.
// The overload taking two numbers decides the result.
ComparacaoGrade compararGrade(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select (select coalesce(sum(cast(ESTOQUE as numeric(18,4))), 0) from c000021 "
                                           "where CODPRODUTO = :C), (select coalesce(cast(ESTOQUE_ATUAL as "
                                           "numeric(18,4)), 0) from c000100 where CODPRODUTO = :C) "
                                           "from rdb$database"));
    q.param(QStringLiteral("C"), codigo);
    q.proxima();
    return compararGrade(q.valor(0).toDouble(), q.valor(1).toDouble());
}

std::optional<QString> nomeProduto(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select PRODUTO from c000025 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("PRODUTO"));
}

namespace {

// The checks and the record's own rules, then the statement that writes the row.
QString prepararProduto(Produto& p, const OpcoesGravacao& o, QStringList& colunas) {
    conferirProduto(p, o.exigeCfop);
    // `p` is the caller's own map, so the padded code and the values filled in below stay visible
    // to the caller, even when the write fails later.
    p[QStringLiteral("CODIGO")] = core::zerarcodigo(p.value(QStringLiteral("CODIGO")).toString().trimmed(), 6);
    // A new product gets 0 when the column is missing or null. An update gets it only when the
    // column is present and null; a missing one stays missing, so saving other fields does not
    // reset the stock.
    if (const QVariant estoque = p.value(QStringLiteral("ESTOQUE")); o.novo ? (!estoque.isValid() || estoque.isNull())
                                                                           : (estoque.isValid() && estoque.isNull()))
        p[QStringLiteral("ESTOQUE")] = 0.0;
    if (p.value(QStringLiteral("PISCOFINS")).toString().isEmpty())
        p[QStringLiteral("PISCOFINS")] = QStringLiteral("N");
    const double preco = p.value(QStringLiteral("PRECOVENDA")).toDouble();
    // Compared as core::Moeda, not as double, so that rounding noise does not count as a price
    // change. Going from 10.00 to 12.50 sets the date; saving 10.00 again leaves it alone.
    if (o.novo || core::Moeda::deDouble(preco) != o.precoInicial) {
        p[QStringLiteral("DATA_REMARCACAO_VENDA")] = QDateTime(o.hoje, QTime(0, 0));
        if (o.supermercado)
            p[QStringLiteral("PRECOVENDA_NOVO")] = preco;
    }
    QStringList params, pares;
    colunas.clear();
    // Runs after the values above are filled in, so the added columns enter the statement too.
    // CODIGO stays out of the update's pairs because it is the key, but its parameter is still
    // used by the where clause, which lets escreverLinha bind every entry of the map.
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        conferirColuna(it.key());
        colunas << it.key();
        params << QLatin1Char(':') + it.key();
        if (it.key() != QLatin1String("CODIGO"))
            pares << it.key() + QStringLiteral(" = :") + it.key();
    }
    return o.novo ? QStringLiteral("insert into c000025 (%1) values (%2)").arg(colunas.join(','), params.join(','))
                  : QStringLiteral("update c000025 set %1 where CODIGO = :CODIGO").arg(pares.join(','));
}

// Must run inside a posting: an exception here or in a held write is what makes the whole save
// roll back. For an update, the row is first compared with the one the screen read, before
// anything is written.
void escreverLinha(db::Conexao& conexao, const Produto& p, const OpcoesGravacao& o, const QString& sql,
                   const QStringList& colunas) {
    if (!o.novo)
        core::conferirLinhaLida(conexao, QStringLiteral("c000025"), colunas,
                                core::exigirLinhaLida(o.lido, QStringLiteral("c000025")));
    db::Consulta q(conexao, sql);
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        q.param(it.key(), it.value());
    // An update that matches no row means the product is gone; without this check the held writes
    // would go on for a product that does not exist.
    if (q.executar() == 0)
        throw core::Erro(QStringLiteral("Este produto foi excluído em outro terminal."));
    // Read from the map after padding, so the held writes receive the same six-digit code that the
    // row has. They run in list order.
    const QString codigo = p.value(QStringLiteral("CODIGO")).toString();
    for (const EscritaProduto& escrever : o.junto)
        escrever(conexao, codigo);
}

}  // namespace

// An empty code ends the call with nothing written or logged and no error, while escreverProduto
// raises one.
void gravarProduto(const ConexoesProduto& c, Produto& p, const OpcoesGravacao& o) {
    if (core::zerarcodigo(p.value(QStringLiteral("CODIGO")).toString().trimmed(), 6).isEmpty())
        return;
    QStringList colunas;
    const QString sql = prepararProduto(p, o, colunas);
    // The SQL is built beforehand, so a repeated posting sends the same statement and values. The
    // log comes after it, so a save that fails leaves no log line.
    core::postar(c.Conexao, [&] { escreverLinha(c.Conexao, p, o, sql, colunas); });
    const QString nome = p.value(QStringLiteral("PRODUTO")).toString();
    core::logUC(c.conn, c.idUC,
                (o.novo ? QStringLiteral("Incluiu Produto - ") : QStringLiteral("Alterou Produto - ")) + nome,
                o.novo ? 1 : 2);
}

void escreverProduto(db::Conexao& conexao, Produto& p, const OpcoesGravacao& o) {
    if (core::zerarcodigo(p.value(QStringLiteral("CODIGO")).toString().trimmed(), 6).isEmpty())
        throw core::Erro(QStringLiteral("Produto sem código."));
    QStringList colunas;
    const QString sql = prepararProduto(p, o, colunas);
    escreverLinha(conexao, p, o, sql, colunas);
}

// Zero or one movement passes; two or more raise the error.
void conferirExclusaoProduto(db::Conexao& conexao, const QString& codigo) {
    if (movimentos(conexao, codigo) >= 2)
        throw core::Erro(QStringLiteral("Este produto possue movimentações entradas/saídas! Impossível excluí-lo!"));
}

void excluirProduto(const ConexoesProduto& c, const QString& codigo) {
    conferirExclusaoProduto(c.Conexao, codigo);
    // The name has to be read before the delete, since the log line below needs it afterwards.
    QString nome;
    {
        db::Consulta q(c.Conexao, QStringLiteral("select PRODUTO from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        if (q.proxima())
            nome = q.texto(QStringLiteral("PRODUTO"));
    }
    // The c000055 rows go first, as they refer to the product by CODPRODUTO; both deletes share
    // one commit, so neither stays half done.
    core::postar(c.Conexao, [&] {
        db::Consulta b(c.Conexao, QStringLiteral("delete from c000055 where CODPRODUTO = :C"));
        b.param(QStringLiteral("C"), codigo).executar();
        db::Consulta p(c.Conexao, QStringLiteral("delete from c000025 where CODIGO = :C"));
        p.param(QStringLiteral("C"), codigo).executar();
    });
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu Produto - ") + nome, 3);
}

// A product without an end date is left alone, because null compared with :AGORA is not true. An
// expired one with 0 or 1 movement is deleted, with 2 or more it is made inactive.
int limparPromocoesRelampago(db::Conexao& conexao, const QDateTime& agora) {
    int tocados = 0;
    emTransacaoCurta(conexao, [&](db::Transacao& t) {
        // Reset on every pass; otherwise the count of an attempt that was rolled back would be
        // added to the next one.
        tocados = 0;
        QStringList apagar, inativar;
        {
            db::Consulta q(t, QStringLiteral("select p.CODIGO, (select count(*) from c000032 m where m.CODPRODUTO = "
                                             "p.CODIGO) from c000025 p where p.DATA_PROMO_RELAMPAGO < :AGORA"));
            q.param(QStringLiteral("AGORA"), agora);
            while (q.proxima())
                (q.valor(1).toLongLong() < 2 ? apagar : inativar) << q.texto(QStringLiteral("CODIGO"));
        }
        for (const QString& codigo : apagar) {
            db::Consulta b(t, QStringLiteral("delete from c000055 where CODPRODUTO = :C"));
            b.param(QStringLiteral("C"), codigo).executar();
            db::Consulta d(t, QStringLiteral("delete from c000025 where CODIGO = :C"));
            d.param(QStringLiteral("C"), codigo).executar();
        }
        for (const QString& codigo : inativar) {
            // Rows already inactive are not updated or counted again. With three copies deleted
            // and two kept, one of them already inactive, the result is 4.
            db::Consulta u(t, QStringLiteral("update c000025 set SITUACAO = 1 where CODIGO = :C and "
                                             "(SITUACAO is null or SITUACAO <> 1)"));
            u.param(QStringLiteral("C"), codigo);
            tocados += u.executar();
        }
        tocados += apagar.size();
    });
    return tocados;
}

// The result is meant for a save with `novo`. `novoCodigo` must satisfy codigoBarrasGerado: digits
// only, six at most.
Produto copiaPromocaoRelampago(db::Conexao& conexao, const QString& codigo, const QString& novoCodigo) {
    Produto p;
    {
        db::Consulta q(conexao, QStringLiteral("select * from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigo);
        if (!q.proxima())
            throw core::Erro(QStringLiteral("Nenhum registro foi selecionado!"));
        // Keys are trimmed and upper-cased so that the lookups by name and conferirColuna's
        // pattern match them.
        for (int i = 0; i < q.colunas(); ++i)
            p.insert(q.nomeColuna(i).trimmed().toUpper(), q.valor(i));
    }
    p[QStringLiteral("CODIGO")] = novoCodigo;
    p[QStringLiteral("CODBARRA")] = codigoBarrasGerado(conexao, novoCodigo);
    return p;
}

// An end equal to the start is accepted, an invalid date gets the same refusal as an early one.
// Only the map changes; the row is written by a later save.
void definirFimPromocaoRelampago(Produto& copia, const QDateTime& inicio, const QDateTime& fim) {
    if (!fim.isValid() || fim < inicio)
        throw ErroProduto(QStringLiteral("Data final não pode ser menor que a data inicial!"),
                          QStringLiteral("DATA_PROMO_RELAMPAGO"));
    copia[QStringLiteral("DATA_PROMO_RELAMPAGO")] = fim;
}

// All quantities are checked before the transaction opens, so one NaN or infinity stops the whole
// count with nothing written. Negative quantities pass. If a code appears twice, the later entry
// wins.
void gravarContagem(db::Conexao& conexao, const QList<QPair<QString, double>>& contagem) {
    for (const auto& [codigo, qtde] : contagem)
        if (!std::isfinite(qtde))
            throw core::Erro(QStringLiteral("Quantidade inválida na contagem do produto %1.").arg(codigo));
    emTransacaoCurta(conexao, [&](db::Transacao& t) {
        for (const auto& [codigo, qtde] : contagem) {
            db::Consulta p(t, QStringLiteral("update c000025 set ESTOQUE = :Q where CODIGO = :C"));
            p.param(QStringLiteral("Q"), qtde).param(QStringLiteral("C"), codigo).executar();
            db::Consulta s(t, QStringLiteral("update c000100 set ESTOQUE_ATUAL = :Q where CODPRODUTO = :C"));
            s.param(QStringLiteral("Q"), qtde).param(QStringLiteral("C"), codigo);
            // Zero rows means the product has no balance row yet, so one is created with the
            // counted quantity and zero in the other figures.
            if (s.executar() == 0) {
                db::Consulta i(t, QStringLiteral("insert into c000100 (CODPRODUTO, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, "
                                                 "ESTOQUE_ATUAL) values (:C, 0, 0, 0, :Q)"));
                i.param(QStringLiteral("C"), codigo).param(QStringLiteral("Q"), qtde).executar();
            }
        }
    });
}

}  // namespace produtos
