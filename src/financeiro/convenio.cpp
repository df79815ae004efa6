/*
 * Keeps the agreement records of c000071 and carries their monthly collection from debts to
 * payment. Rows are read into Convenio and written back through one column map, which also serves
 * to detect a record changed in the meantime. For a collection, dataBaseConvenio gives the cut-off
 * date, debitosDoConvenio gathers the open instalments per member, and the two reports print them.
 * pagarConvenio then takes that same list and settles it in one posting, relying on the amounts
 * read earlier to notice an instalment that has changed since.
 */
#include "financeiro/convenio.h"

#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "core/postagem.h"
#include "core/relatorios.h"

#include <algorithm>
#include <map>

namespace financeiro {

using core::Moeda;

// The position of each form is its meaning in pagarConvenio: the index picks the movement kind
// from a parallel table and the receipt column in a switch. Inserting or reordering an entry
// requires changing both.
const QStringList kFormasConvenio = {QStringLiteral("DINHEIRO"), QStringLiteral("CHEQUE A VISTA"),
                                     QStringLiteral("CHEQUE A PRAZO"), QStringLiteral("CARTAO"),
                                     QStringLiteral("DEPOSITO")};

namespace {

// An empty text becomes a null that still carries the string type, so blank optional columns are
// stored as NULL rather than as ''.
QVariant textoOuNulo(const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); }
// Absent stays distinct from 0: no value is written as an integer-typed NULL.
QVariant inteiroOuNulo(std::optional<int> v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int)); }

// Maps one row of a "select *" on c000071, with the query already positioned by proxima(). A
// column added here also belongs in colunasConvenio, or it would be read but never saved.
Convenio lerLinha(const db::Consulta& q) {
    Convenio c;
    c.CODIGO = q.texto(QStringLiteral("CODIGO"));
    c.NOME = q.texto(QStringLiteral("NOME"));
    c.ENDERECO = q.texto(QStringLiteral("ENDERECO"));
    c.BAIRRO = q.texto(QStringLiteral("BAIRRO"));
    c.CIDADE = q.texto(QStringLiteral("CIDADE"));
    c.UF = q.texto(QStringLiteral("UF"));
    c.CEP = q.texto(QStringLiteral("CEP"));
    c.TELEFONE1 = q.texto(QStringLiteral("TELEFONE1"));
    c.TELEFONE2 = q.texto(QStringLiteral("TELEFONE2"));
    c.CONTATO = q.texto(QStringLiteral("CONTATO"));
    c.CELULAR = q.texto(QStringLiteral("CELULAR"));
    c.CNPJ = q.texto(QStringLiteral("CNPJ"));
    c.IE = q.texto(QStringLiteral("IE"));
    c.FAX = q.texto(QStringLiteral("FAX"));
    c.EMAIL = q.texto(QStringLiteral("EMAIL"));
    c.DATA_CADASTRO = q.data(QStringLiteral("DATA_CADASTRO"));
    c.DESCONTO = q.valor(QStringLiteral("DESCONTO")).toDouble();
    // toInt() on a null gives 0, so null is tested first and leaves the optional empty. Saving the
    // record then writes NULL again instead of turning it into day 0.
    const QVariant fech = q.valor(QStringLiteral("DIA_FECHAMENTO"));
    if (!fech.isNull())
        c.DIA_FECHAMENTO = fech.toInt();
    const QVariant pag = q.valor(QStringLiteral("DIA_PAGAMENTO"));
    if (!pag.isNull())
        c.DIA_PAGAMENTO = pag.toInt();
    c.LIMITE = q.moeda(QStringLiteral("LIMITE"));
    return c;
}

// Keeps the digits in their order and drops everything else, so "12.345-678" gives "12345678" and
// a text without digits gives an empty string.
QString somenteDigitos(const QString& t) {
    QString r;
    for (QChar ch : t)
        if (ch.isDigit())
            r += ch;
    return r;
}

}  // namespace

std::vector<Convenio> listarConvenios(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select * from c000071 order by CODIGO"));
    std::vector<Convenio> r;
    while (q.proxima())
        r.push_back(lerLinha(q));
    return r;
}

// CODIGO is matched exactly as given, without trimming or padding; a code with no row yields
// nullopt rather than an empty Convenio.
std::optional<Convenio> lerConvenio(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select * from c000071 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

std::vector<Convenio> buscarConvenios(db::Conexao& conexao, BuscaConvenio coluna, bool parte, const QString& texto) {
    // The column name comes from this fixed pair and can therefore be placed into the SQL text;
    // what the user typed travels only as the parameter :t.
    const QString campo = coluna == BuscaConvenio::Nome ? QStringLiteral("NOME") : QStringLiteral("CODIGO");
    QString sql = QStringLiteral("select * from c000071");
    // Upper case here pairs with upper(column) in the query, because "starting with" distinguishes
    // case in Firebird. Typing " silva" with parte set searches for names containing "SILVA".
    const QString t = texto.trimmed().toUpper();
    if (t.isEmpty())
        sql += QStringLiteral(" order by NOME");
    else
        sql += QStringLiteral(" where upper(%1) %2 order by %1")
                   .arg(campo, parte ? QStringLiteral("containing :t") : QStringLiteral("starting with :t"));
    db::Consulta q(conexao, sql);
    // The statement has a :t only when a text was typed, so the parameter is bound under the same
    // condition that added the where clause.
    if (!t.isEmpty())
        q.param(QStringLiteral("t"), t);
    std::vector<Convenio> r;
    while (q.proxima())
        r.push_back(lerLinha(q));
    return r;
}

// Works on its own copy and returns it, so the caller must save the returned record and not the
// one passed in. The first rule broken throws, leaving the caller's record as it was.
Convenio normalizarConvenio(Convenio c) {
    c.NOME = c.NOME.trimmed().toUpper();
    if (c.NOME.isEmpty())
        throw Recusa(QStringLiteral("Favor informar o nome do convênio!"), true);
    c.ENDERECO = c.ENDERECO.toUpper();
    c.BAIRRO = c.BAIRRO.toUpper();
    c.CIDADE = c.CIDADE.toUpper();
    c.CONTATO = c.CONTATO.toUpper();
    c.EMAIL = c.EMAIL.toLower();
    // The CNPJ is optional: only a filled one is checked.
    if (!c.CNPJ.trimmed().isEmpty()) {
        if (!core::TestaCnpj(c.CNPJ))
            throw Recusa(QStringLiteral("CNPJ Inválido!"));
        // A slash is taken as the sign that the mask is already there, and such a CNPJ is kept as
        // typed. Otherwise other punctuation is stripped first so that the mask receives bare
        // digits.
        if (!c.CNPJ.contains(QLatin1Char('/')))
            c.CNPJ = core::formatarMascara(somenteDigitos(c.CNPJ), QStringLiteral("99.999.999/9999-99"));
    }
    // The same idea with the hyphen as the sign: "12345678" is masked to "12345-678", while
    // "12345-678" stays untouched. The number of digits is not checked here.
    if (!c.CEP.trimmed().isEmpty() && !c.CEP.contains(QLatin1Char('-')))
        c.CEP = core::formatarMascara(somenteDigitos(c.CEP), QStringLiteral("99999-999"));
    return c;
}

namespace {

// The agreement's columns as written.
core::LinhaLida colunasConvenio(const Convenio& c) {
    // Serves both as the values to write and, built from the record read earlier, as the values to
    // compare. Both sides thus turn empty texts and missing days into NULL in the same way, and an
    // untouched field does not look changed. NOME has no null form because normalizarConvenio
    // refuses an empty name.
    return {{QStringLiteral("CODIGO"), c.CODIGO},
            {QStringLiteral("NOME"), c.NOME},
            {QStringLiteral("ENDERECO"), textoOuNulo(c.ENDERECO)},
            {QStringLiteral("BAIRRO"), textoOuNulo(c.BAIRRO)},
            {QStringLiteral("CIDADE"), textoOuNulo(c.CIDADE)},
            {QStringLiteral("UF"), textoOuNulo(c.UF)},
            {QStringLiteral("CEP"), textoOuNulo(c.CEP)},
            {QStringLiteral("TELEFONE1"), textoOuNulo(c.TELEFONE1)},
            {QStringLiteral("TELEFONE2"), textoOuNulo(c.TELEFONE2)},
            {QStringLiteral("CONTATO"), textoOuNulo(c.CONTATO)},
            {QStringLiteral("CELULAR"), textoOuNulo(c.CELULAR)},
            {QStringLiteral("CNPJ"), textoOuNulo(c.CNPJ)},
            {QStringLiteral("IE"), textoOuNulo(c.IE)},
            {QStringLiteral("DATA_CADASTRO"),
             c.DATA_CADASTRO.isValid() ? QVariant(c.DATA_CADASTRO) : QVariant(QMetaType(QMetaType::QDate))},
            {QStringLiteral("FAX"), textoOuNulo(c.FAX)},
            {QStringLiteral("EMAIL"), textoOuNulo(c.EMAIL)},
            {QStringLiteral("DESCONTO"), c.DESCONTO},
            {QStringLiteral("DIA_FECHAMENTO"), inteiroOuNulo(c.DIA_FECHAMENTO)},
            {QStringLiteral("DIA_PAGAMENTO"), inteiroOuNulo(c.DIA_PAGAMENTO)},
            {QStringLiteral("LIMITE"), QVariant::fromValue(c.LIMITE)}};
}

}  // namespace

// Expects a record already passed through normalizarConvenio, since no field is checked here.
// `lido` matters only for an update and is required before the posting begins, as the block below
// dereferences it.
void gravarConvenio(db::Conexao& conexao, const Convenio& c, bool inserindo, const Convenio* lido) {
    if (!inserindo)
        core::exigirLinhaLida(lido, QStringLiteral("c000071"));
    const core::LinhaLida valores = colunasConvenio(c);
    // Column list, placeholders and assignments all derive from the map's keys, so they cannot
    // drift apart. For NOME this yields ":NOME" for the insert and "NOME = :NOME" for the update.
    const QStringList nomes = valores.keys();
    QStringList params, pares;
    for (const QString& n : nomes) {
        params << QLatin1Char(':') + n;
        // The key is left out of the assignments; an update uses CODIGO only to find its row.
        if (n != QLatin1String("CODIGO"))
            pares << n + QStringLiteral(" = :") + n;
    }
    const QString sql = inserindo ? QStringLiteral("insert into c000071 (%1) values (%2)")
                                        .arg(nomes.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))
                                  : QStringLiteral("update c000071 set %1 where CODIGO = :CODIGO")
                                        .arg(pares.join(QStringLiteral(", ")));
    core::postar(conexao, [&] {
        // The comparison runs inside the same posting as the update, just before it, so a mismatch
        // throws before anything is written.
        if (!inserindo) {
            core::LinhaLida l = colunasConvenio(*lido);
            // The comparison must look at the very row the update will touch, so the code of `c`
            // replaces whatever code `lido` carries.
            l.insert(QStringLiteral("CODIGO"), c.CODIGO);
            core::conferirLinhaLida(conexao, QStringLiteral("c000071"), nomes, l);
        }
        db::Consulta q(conexao, sql);
        // Both statements contain :CODIGO, the insert among its values and the update in its where
        // clause, so the whole map can be bound in either case.
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            q.param(it.key(), it.value());
        q.executar();
    });
}

void excluirConvenio(db::Conexao& conexao, const QString& codigo) {
    core::postar(conexao, [&] {
        // One client is enough to refuse, hence "first 1". The search and the delete share one
        // posting, and the refusal is thrown before the delete is prepared.
        db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000007 where CODCONVENIO = :c"));
        q.param(QStringLiteral("c"), codigo);
        if (q.proxima())
            throw Recusa(QStringLiteral("Existem clientes cadastrados para este convênio! "
                                        "Impossível prosseguir com exclusão!"));
        q.fechar();
        db::Consulta d(conexao, QStringLiteral("delete from c000071 where CODIGO = :c"));
        d.param(QStringLiteral("c"), codigo);
        d.executar();
    });
}

// With closing day 10, the 9th of March gives 10 March and the 10th already gives 10 April,
// because the closing day itself belongs to the next period. A day of zero or below counts as
// having none.
QDate dataBaseConvenio(std::optional<int> diaFechamento, const QDate& hoje) {
    if (!diaFechamento || *diaFechamento <= 0)
        return hoje;
    // Day 1 exists in every month, so the month can be advanced first and the real day put in
    // last. December moves on to January of the next year.
    QDate mes(hoje.year(), hoje.month(), 1);
    if (hoje.day() >= *diaFechamento)
        mes = mes.addMonths(1);
    // Clamps to the month's length: closing day 31 on 31 January 2024 moves to February and gives
    // 29 February, where the unclamped date would be invalid.
    return QDate(mes.year(), mes.month(), std::min(*diaFechamento, mes.daysInMonth()));
}

std::vector<ClienteConvenio> debitosDoConvenio(db::Conexao& conexao, const QString& codconvenio,
                                               const QDate& dataBase) {
    // The grouping below depends on this order. NOME alone would let the rows of two members with
    // the same name interleave; CODIGO right after it keeps each member's rows together.
    db::Consulta q(conexao,
                   QStringLiteral("select p.CODIGO, p.CODCLIENTE, p.CODVENDA, p.DOCUMENTO, p.DATA_EMISSAO, "
                                  "p.DATA_VENCIMENTO, p.VALOR_ATUAL, p.VALOR_PAGO, c.NOME from c000049 p "
                                  "join c000007 c on c.CODIGO = p.CODCLIENTE where c.CODCONVENIO = :convenio "
                                  "and p.SITUACAO = 1 and p.TIPO = 'CONVENIO' and p.DATA_EMISSAO <= :base "
                                  "order by c.NOME, c.CODIGO, p.DATA_EMISSAO, p.CODIGO"));
    q.param(QStringLiteral("convenio"), codconvenio).param(QStringLiteral("base"), dataBase);
    std::vector<ClienteConvenio> r;
    while (q.proxima()) {
        const QString cliente = q.texto(QStringLiteral("CODCLIENTE"));
        // A new member starts when the code differs from the last one added, so only neighbouring
        // rows are compared. Members without a matching instalment get no entry at all.
        if (r.empty() || r.back().CODIGO != cliente)
            r.push_back({cliente, q.texto(QStringLiteral("NOME")), Moeda(), {}});
        ParcelaConvenio p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.CODCLIENTE = cliente;
        p.CODVENDA = q.texto(QStringLiteral("CODVENDA"));
        p.DOCUMENTO = q.texto(QStringLiteral("DOCUMENTO"));
        p.DATA_EMISSAO = q.data(QStringLiteral("DATA_EMISSAO"));
        p.DATA_VENCIMENTO = q.data(QStringLiteral("DATA_VENCIMENTO"));
        p.VALOR_ATUAL = q.moeda(QStringLiteral("VALOR_ATUAL"));
        p.VALOR_PAGO = q.moeda(QStringLiteral("VALOR_PAGO"));
        // The member's total is accumulated from the same rows that are listed: instalments of
        // 50.00 and 30.00 leave 80.00. VALOR_ATUAL is also the amount pagarConvenio later expects
        // to find unchanged.
        r.back().total += p.VALOR_ATUAL;
        r.back().parcelas.push_back(p);
    }
    return r;
}

// "is distinct from 9" keeps movements whose kind is NULL, which "<> 9" would drop. The left join
// keeps a movement whose product is no longer registered, with no product name. The document comes
// from one open instalment of the sale, with no order to say which when several exist.
std::vector<ProdutoConvenio> produtosDoConvenio(db::Conexao& conexao, const QString& codconvenio) {
    // one row per movement, however many open instalments its sale has
    db::Consulta q(conexao,
                   QStringLiteral("select m.CODCLIENTE, c.NOME, m.CODNOTA, m.CODPRODUTO, p.PRODUTO, m.UNIDADE, m.DATA, "
                                  "m.QTDE, m.UNITARIO, m.DESCONTO, m.ACRESCIMO, m.TOTAL, (select first 1 r.DOCUMENTO "
                                  "from c000049 r where r.CODVENDA = m.CODNOTA and r.CODCLIENTE = m.CODCLIENTE and "
                                  "r.SITUACAO = 1) as DOCUMENTO from c000032 m join c000007 c on c.CODIGO = "
                                  "m.CODCLIENTE left join c000025 p on p.CODIGO = m.CODPRODUTO where c.CODCONVENIO = "
                                  ":convenio and m.MOVIMENTO is distinct from 9 and exists (select 1 from c000049 r "
                                  "where r.CODVENDA = m.CODNOTA and r.CODCLIENTE = m.CODCLIENTE and r.SITUACAO = 1) "
                                  "order by c.NOME, m.DATA, m.CODIGO"));
    q.param(QStringLiteral("convenio"), codconvenio);
    std::vector<ProdutoConvenio> r;
    while (q.proxima()) {
        ProdutoConvenio p;
        p.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
        p.nomeCliente = q.texto(QStringLiteral("NOME"));
        p.CODNOTA = q.texto(QStringLiteral("CODNOTA"));
        p.DOCUMENTO = q.texto(QStringLiteral("DOCUMENTO"));
        p.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        p.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        p.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        p.DATA = q.data(QStringLiteral("DATA"));
        p.QTDE = q.valor(QStringLiteral("QTDE")).toDouble();
        p.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
        p.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
        p.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
        p.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        r.push_back(p);
    }
    return r;
}

namespace {

// Stores the heading through the local connection, from which core::datasetRelatorio later takes
// it. Both reports must therefore call this before they add that dataset.
void linhaConvenio(db::Conexao& ConexaoLocal, const QString& titulo, const Convenio& convenio, const QDate& base) {
    core::LinhaRelatorio linha;
    linha.LINHA[0] = titulo;
    linha.LINHA[1] = QStringLiteral("Data Base do Fechamento: ") + base.toString(QStringLiteral("dd/MM/yyyy"));
    linha.LINHA[2] = convenio.NOME;
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
}

}  // namespace

// Collects one dataset per query and hands them to the report model together. Each query lives in
// its own block, so it is destroyed before the next one opens. The dataset names are what the
// model refers to and must not be changed on one side only.
platform::Documento gerarExtratoConvenio(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const Convenio& convenio,
                                         const QDate& dataBase) {
    linhaConvenio(ConexaoLocal, QStringLiteral("CONVÊNIO - Extrato de Débito"), convenio, dataBase);
    platform::Dados dados;
    {
        // One row per member with the sum of the open instalments up to the base date, under the
        // same conditions as debitosDoConvenio, so these totals agree with that list on unchanged
        // data.
        db::Consulta q(Conexao, QStringLiteral("select c.CODIGO, c.NOME, c.CODCONVENIO, sum(p.VALOR_ATUAL) as TOTAL, "
                                               "v.NOME as CONVENIO from c000049 p join c000007 c on c.CODIGO = "
                                               "p.CODCLIENTE join c000071 v on v.CODIGO = c.CODCONVENIO where "
                                               "c.CODCONVENIO = :convenio and p.SITUACAO = 1 and p.TIPO = 'CONVENIO' "
                                               "and p.DATA_EMISSAO <= :base group by c.CODIGO, c.NOME, "
                                               "c.CODCONVENIO, v.NOME order by c.NOME"));
        q.param(QStringLiteral("convenio"), convenio.CODIGO).param(QStringLiteral("base"), dataBase);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fscliente"), q));
    }
    {
        db::Consulta q(Conexao, QStringLiteral("select p.* from c000049 p join c000007 c on c.CODIGO = p.CODCLIENTE "
                                               "where c.CODCONVENIO = :convenio and p.SITUACAO = 1 and p.TIPO = "
                                               "'CONVENIO' order by p.DATA_VENCIMENTO"));
        q.param(QStringLiteral("convenio"), convenio.CODIGO);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fscontasreceber"), q));
    }
    {
        // The client code is renamed CODIGO, the name it also has in fscliente. The agreement's
        // discount is repeated on each row, and the cast is there because Firebird cannot infer
        // the type of a parameter standing alone in a select list.
        db::Consulta q(Conexao,
                       QStringLiteral("select m.CODCLIENTE as CODIGO, m.CODNOTA, m.CODPRODUTO, p.PRODUTO, m.UNIDADE, "
                                      "m.DATA, m.QTDE, m.UNITARIO, m.DESCONTO, m.ACRESCIMO, m.TOTAL, "
                                      "cast(:desconto as double precision) as DESCONTO_CONVENIO from c000032 m join "
                                      "c000007 c on c.CODIGO = m.CODCLIENTE left join c000025 p on p.CODIGO = "
                                      "m.CODPRODUTO where c.CODCONVENIO = :convenio and m.MOVIMENTO is distinct from 9 "
                                      "and exists (select 1 from c000049 r where r.CODVENDA = m.CODNOTA and "
                                      "r.CODCLIENTE = m.CODCLIENTE and r.SITUACAO = 1) order by m.CODCLIENTE, m.DATA"));
        q.param(QStringLiteral("convenio"), convenio.CODIGO).param(QStringLiteral("desconto"), convenio.DESCONTO);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsproduto"), q));
    }
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    return platform::montar(
        platform::abrirModelo(QStringLiteral("rel\\f000087.fr3"), platform::SemModelo::RelatorioVazio), dados);
}

platform::Documento gerarResumoConvenio(db::Conexao& Conexao, db::Conexao& ConexaoLocal, const Convenio& convenio,
                                        const QDate& dataBase) {
    linhaConvenio(ConexaoLocal, QStringLiteral("CONVÊNIO - Resumo dos Débitos"), convenio, dataBase);
    platform::Dados dados;
    {
        // Instalments sharing document, sale, issue date and member fall into one row: three of
        // 50.00 show as 150.00. There is no condition on TIPO, so the sum can exceed the one in
        // the statement of debts.
        db::Consulta q(Conexao, QStringLiteral("select sum(p.VALOR_ATUAL) as TOTAL, p.DOCUMENTO, p.CODVENDA, "
                                               "p.DATA_EMISSAO, c.CODIGO, c.NOME, c.CODCONVENIO from c000049 p join "
                                               "c000007 c on c.CODIGO = p.CODCLIENTE where c.CODCONVENIO = :convenio "
                                               "and p.SITUACAO = 1 and p.DATA_EMISSAO <= :base group by "
                                               "p.DOCUMENTO, p.CODVENDA, p.DATA_EMISSAO, c.CODIGO, c.NOME, "
                                               "c.CODCONVENIO order by c.NOME, p.DATA_EMISSAO"));
        q.param(QStringLiteral("convenio"), convenio.CODIGO).param(QStringLiteral("base"), dataBase);
        dados.definir(core::datasetDeConsulta(QStringLiteral("fsconvenio"), q));
    }
    dados.definir(core::datasetRelatorio(ConexaoLocal));
    dados.definir(core::datasetEmitente(Conexao));
    return platform::montar(
        platform::abrirModelo(QStringLiteral("rel\\f000136.fr3"), platform::SemModelo::RelatorioVazio), dados);
}

// The money discount is rounded to cents: 10 percent of a liquido of 33.33 gives 3.33. The
// percentage is kept as typed and not recalculated from the rounded amount.
void ValoresConvenio::porPercentual(double percentual) {
    descontoPercentual = percentual;
    if (percentual != 0)
        descontoValor = (liquido * percentual / 100.0).arredondar(2);
}

// The inverse path: 15.00 on a liquido of 200.00 gives 7.5 percent. A zero liquido skips the
// division and leaves the percentage as it was.
void ValoresConvenio::porValor(Moeda valor) {
    descontoValor = valor;
    if (!liquido.ehZero())
        descontoPercentual = valor.toDouble() * 100.0 / liquido.toDouble();
}

bool descontoPedeLiberacao(db::Conexao& conexao, const ValoresConvenio& v, double* maximo) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CONTASRECEBER_DESCONTO_PERMITIR, "
                                           "CONTASRECEBER_DESCONTO_PERCENT from c000001"));
    // These defaults hold when the settings table has no row, so a positive discount is then
    // refused.
    int permitir = 0;
    double percentual = 0;
    if (q.proxima()) {
        permitir = int(q.inteiro(QStringLiteral("CONTASRECEBER_DESCONTO_PERMITIR")));
        percentual = q.valor(QStringLiteral("CONTASRECEBER_DESCONTO_PERCENT")).toDouble();
    }
    // Filled before the refusal can be thrown, so the caller has the maximum even when the
    // exception leaves this function.
    if (maximo)
        *maximo = percentual;
    if (permitir == 0 && v.descontoValor > Moeda())
        throw Recusa(QStringLiteral("Não é permitido dar desconto no recebimento! Favor se informar com a gerência!"));
    return permitir == 1 && v.descontoPercentual > percentual;
}

// All checks that need no instalment row come first, then the codes are drawn, and only then does
// the posting open. Inside it, an exception for one instalment abandons the whole payment.
std::vector<Recibo> pagarConvenio(Conexoes c, const PagamentoConvenio& p) {
    if (p.caixa.situacao != caixa::Aberto)
        throw Recusa(QStringLiteral("Este caixa está fechado! Favor verificar..."));
    const bool banco = p.destino == DestinoConvenio::Banco;
    if (banco && !p.banco)
        throw Recusa(QStringLiteral("Nenhum lançamento bancário foi informado!"));
    // Discount and interest enter here and not in the individual instalments: a liquido of 200.00
    // with 20.00 off and 5.00 interest makes a cash-book total of 185.00.
    const Moeda total = p.valores.total().arredondar(2);

    int movimento = 15;
    Moeda entrada;
    // The text must match an entry exactly, including case. This is checked for bank payments too,
    // because the index also selects the receipt column further down.
    const int forma = kFormasConvenio.indexOf(p.forma);
    if (forma < 0)
        throw Recusa(QStringLiteral("Forma de pagamento inválida!"));
    // The movement kind follows the form only at the cash desk; a bank payment keeps 15 whatever
    // the form. `entrada` receives the total only for "DINHEIRO" at the desk and otherwise stays
    // zero.
    if (!banco) {
        const int i = forma;
        static const int movimentos[] = {9, 10, 11, 12, 15};
        movimento = movimentos[i];
        if (i == 0)
            entrada = total;
    }
    caixa::Lancamento linha =
        caixa::lancamentoNoCaixa(p.caixa, movimento, entrada, Moeda(), total,
                                 caixa::contaConfigurada(c.Conexao, caixa::ContaConfig::RecebtoCrediario),
                                 QStringLiteral("Recebto.Convenio: ") + p.nomeConvenio);
    linha.codcaixa.clear();
    linha.codigo = core::codifica(c.econexao2, QStringLiteral("000044"));
    // A copy, since the payment is read-only here and the entry may still need a code. A code
    // already drawn, as creditoDoRecebimento does, is kept.
    std::optional<caixa::LancamentoBanco> entradaBanco = p.banco;
    if (entradaBanco && entradaBanco->codigo.isEmpty())
        entradaBanco->codigo = core::codifica(c.econexao2, QStringLiteral("000042"));

    std::vector<Recibo> recibos;
    core::postar(c.Conexao, [&] {
        // The list lives outside the block, so it is emptied on entry; running the block again
        // would otherwise leave receipts from an earlier pass in the result.
        recibos.clear();
        for (const ClienteConvenio& cli : p.clientes)
            for (const ParcelaConvenio& pc : cli.parcelas) {
                // The amount is added to what was already paid: 30.00 paid and 70.00 open become
                // 100.00 and 0. The where clause demands that the instalment is still open with
                // the amount the screen read.
                db::Consulta u(c.Conexao, QStringLiteral("update c000049 set VALOR_PAGO = coalesce(VALOR_PAGO, 0) + "
                                                         "VALOR_ATUAL, DATA_PAGAMENTO = :data, VALOR_ATUAL = 0, "
                                                         "SITUACAO = 2, FILTRO = 0 where CODIGO = :codigo and "
                                                         "SITUACAO = 1 and VALOR_ATUAL = :atual"));
                u.param(QStringLiteral("data"), p.caixa.data)
                    .param(QStringLiteral("codigo"), pc.CODIGO)
                    .param(QStringLiteral("atual"), pc.VALOR_ATUAL);
                // Zero rows means it was paid, changed or deleted meanwhile. An instalment listed
                // twice also ends here, since the first pass has already closed it.
                if (u.executar() != 1)
                    throw Recusa(QStringLiteral("Parcela %1: ").arg(pc.CODIGO) + kParcelaAlterada);
                Recibo r;
                r.CODCONTA = pc.CODIGO;
                r.DATA = QDateTime(p.caixa.data, QTime(0, 0));
                r.VALOR_PARCELA = pc.VALOR_ATUAL;
                r.VALOR_PAGO = pc.VALOR_ATUAL;
                // The full amount goes into a single column, chosen by the index in
                // kFormasConvenio; the default case is "DEPOSITO", recorded in BOLETO.
                switch (forma) {
                case 0: r.DINHEIRO = pc.VALOR_ATUAL; break;
                case 1: r.CHEQUEAV = pc.VALOR_ATUAL; break;
                case 2: r.CHEQUEAP = pc.VALOR_ATUAL; break;
                case 3: r.CARTAO = pc.VALOR_ATUAL; break;
                default: r.BOLETO = pc.VALOR_ATUAL; break;
                }
                r.CODCLIENTE = pc.CODCLIENTE;
                r.CAIXA_BANCO = banco ? 2 : 1;
                gravarRecibo(c.Conexao, r);
                recibos.push_back(r);
            }
        // One cash-book row covers all instalments, so it stands outside the loop, yet inside the
        // posting so that it commits with them. The bank entry is written whenever one was given.
        caixa::inserirLancamento(c.Conexao, linha);
        if (entradaBanco)
            caixa::inserirLancamentoBanco(c.Conexao, *entradaBanco);
    });
    return recibos;
}

}  // namespace financeiro
