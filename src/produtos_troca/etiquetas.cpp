// The label queue CL00005 and the product reads of its entries and fills.
#include "produtos_troca/etiquetas.h"

#include "core/codigos.h"

#include <QSet>
#include <cmath>

namespace produtos_troca {

namespace {

// gravarFila lists its placeholders in this same order, with :P1 to :P5 standing for the five
// prices, so a column added or moved here must be added or moved there too. lerFila reads by name
// and needs the column present, whatever its place.
const QString kColunasFila = QStringLiteral(
    "CODPRODUTO, QTDE, PRODUTO, VALOR, CODBARRA, TAMANHO, TEXTO, GRADE, PRECOVENDA1, PRECOVENDA2, "
    "PRECOVENDA3, PRECOVENDA4, PRECOVENDA5");

// lerProduto fetches these columns by name, so the two must change together.
const QString kColunasProduto = QStringLiteral(
    "CODIGO, PRODUTO, CODBARRA, UNIDADE, PRECOVENDA, PRECOVENDA1, PRECOVENDA2, PRECOVENDA3, PRECOVENDA4, "
    "PRECOVENDA5, USA_GRADE");

// Firebird stores unquoted names in upper case and this comparison is exact, so `nome` must come
// in upper case, as "CL00005" does.
bool existeTabela(db::Conexao& c, const QString& nome) {
    db::Consulta q(c, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :N"));
    q.param(QStringLiteral("N"), nome);
    return q.proxima();
}

// Reads the row the query stands on, so the caller must have had true from proxima() first.
ProdutoEtiqueta lerProduto(const db::Consulta& q) {
    ProdutoEtiqueta p;
    p.codigo = q.texto(QStringLiteral("CODIGO"));
    p.produto = q.texto(QStringLiteral("PRODUTO"));
    p.codbarra = q.texto(QStringLiteral("CODBARRA"));
    p.unidade = q.texto(QStringLiteral("UNIDADE"));
    p.precovenda = q.moeda(QStringLiteral("PRECOVENDA"));
    // The array counts from 0 and the columns from 1: precos[0] holds PRECOVENDA1 and precos[4]
    // holds PRECOVENDA5.
    for (int i = 0; i < 5; ++i)
        p.precos[i] = q.moeda(QStringLiteral("PRECOVENDA%1").arg(i + 1));
    p.usaGrade = q.inteiro(QStringLiteral("USA_GRADE")) == 1;
    return p;
}

// `condicao` and `ordem` become part of the SQL text and only `valor` is bound, so `condicao` must
// contain :V and `ordem` must begin with a blank. Without an order, the database decides which of
// several matches comes first.
std::optional<ProdutoEtiqueta> produtoPor(db::Conexao& c, const QString& condicao, const QString& valor,
                                          const QString& ordem = {}) {
    db::Consulta q(c, QStringLiteral("select first 1 %1 from c000025 where %2%3").arg(kColunasProduto, condicao, ordem));
    q.param(QStringLiteral("V"), valor);
    if (!q.proxima())
        return std::nullopt;
    return lerProduto(q);
}

// Overwrites the row's product fields and puts the quantity back to 1. TEXTO, TAMANHO, GRADE and
// `unidade` keep what the row held, which is why both entry functions deal with TEXTO themselves
// afterwards.
void preencher(LinhaEtiqueta& l, const ProdutoEtiqueta& p) {
    l.PRODUTO = p.produto;
    l.VALOR = p.precovenda;
    l.CODBARRA = p.codbarra;
    l.CODPRODUTO = p.codigo;
    l.PRECOVENDA = p.precos;
    l.QTDE = 1;
}

// `condicao` must use both :INICIO and :FIM, since both are bound whatever it says. The rows come
// back with one label each and without a barcode or the five extra prices, which this select does
// not read.
QList<LinhaEtiqueta> linhasDoPeriodo(db::Conexao& c, const QString& condicao, const QDate& inicio, const QDate& fim) {
    db::Consulta q(c, QStringLiteral("select CODIGO, PRODUTO, PRECOVENDA, UNIDADE from c000025 where ") + condicao);
    q.param(QStringLiteral("INICIO"), inicio).param(QStringLiteral("FIM"), fim);
    QList<LinhaEtiqueta> r;
    while (q.proxima()) {
        LinhaEtiqueta l;
        l.CODPRODUTO = q.texto(QStringLiteral("CODIGO"));
        l.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        l.QTDE = 1;
        l.VALOR = q.moeda(QStringLiteral("PRECOVENDA"));
        l.unidade = q.texto(QStringLiteral("UNIDADE"));
        l.TEXTO = QStringLiteral("3");
        r << l;
    }
    return r;
}

}  // namespace

// The two tables are checked separately, so a database that has only one of them gains the other.
// Running it again on a complete database creates nothing.
void garantirTabelasEtiquetas(db::Conexao& ConexaoLocal) {
    bool criou = false;
    if (!existeTabela(ConexaoLocal, QStringLiteral("CL00005"))) {
        ConexaoLocal.executar(QStringLiteral(
            "CREATE TABLE CL00005 (CODPRODUTO VARCHAR(6), QTDE INTEGER, PRODUTO VARCHAR(80), VALOR DOUBLE PRECISION, "
            "CODBARRA VARCHAR(13), TAMANHO VARCHAR(10), TEXTO VARCHAR(25), GRADE VARCHAR(25), "
            "PRECOVENDA1 DOUBLE PRECISION, PRECOVENDA2 DOUBLE PRECISION, PRECOVENDA3 DOUBLE PRECISION, "
            "PRECOVENDA4 DOUBLE PRECISION, PRECOVENDA5 DOUBLE PRECISION)"));
        criou = true;
    }
    if (!existeTabela(ConexaoLocal, QStringLiteral("CL00007"))) {
        ConexaoLocal.executar(QStringLiteral(
            "CREATE TABLE CL00007 (CODIGO VARCHAR(6) NOT NULL, CODBARRA VARCHAR(13), PRODUTO VARCHAR(60), "
            "UNIDADE VARCHAR(5), LOCALIZACAO VARCHAR(50), COMPLEMENTO VARCHAR(50), APLICACAO VARCHAR(50), "
            "FORNECEDOR VARCHAR(50), MARCA VARCHAR(50), ESTOQUE DOUBLE PRECISION, PRECO DOUBLE PRECISION, "
            "ULTIMA_COMPRA TIMESTAMP, REFERENCIA VARCHAR(30), COMPOSICAO1 VARCHAR(30), COMPOSICAO2 VARCHAR(30), "
            "PRECOCUSTO DOUBLE PRECISION)"));
        criou = true;
    }
    // Firebird makes a new table usable only after the commit. When both tables were already
    // there, the connection is not committed.
    if (criou)
        ConexaoLocal.confirmar();
}

QList<LinhaEtiqueta> lerFila(db::Conexao& ConexaoLocal) {
    db::Consulta q(ConexaoLocal, QStringLiteral("select ") + kColunasFila + QStringLiteral(" from CL00005"));
    QList<LinhaEtiqueta> r;
    while (q.proxima()) {
        LinhaEtiqueta l;
        l.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        // A null quantity stays an empty optional instead of becoming 0, and gravarFila turns it
        // back into null, so the difference survives a read and a write.
        if (!q.ehNulo(QStringLiteral("QTDE")))
            l.QTDE = int(q.inteiro(QStringLiteral("QTDE")));
        l.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        l.VALOR = q.moeda(QStringLiteral("VALOR"));
        l.CODBARRA = q.texto(QStringLiteral("CODBARRA"));
        l.TAMANHO = q.texto(QStringLiteral("TAMANHO"));
        l.TEXTO = q.texto(QStringLiteral("TEXTO"));
        l.GRADE = q.texto(QStringLiteral("GRADE"));
        for (int i = 0; i < 5; ++i)
            l.PRECOVENDA[i] = q.moeda(QStringLiteral("PRECOVENDA%1").arg(i + 1));
        r << l;
    }
    return r;
}

// The delete and all the inserts are committed together, so a row that fails midway brings the
// previous queue back and the caller gets the exception. An empty `fila` simply leaves the table
// empty.
void gravarFila(db::Conexao& ConexaoLocal, const QList<LinhaEtiqueta>& fila) {
    try {
        db::Consulta(ConexaoLocal, QStringLiteral("delete from CL00005")).executar();
        db::Consulta ins(ConexaoLocal, QStringLiteral("insert into CL00005 (") + kColunasFila +
                                           QStringLiteral(") values (:CODPRODUTO, :QTDE, :PRODUTO, :VALOR, :CODBARRA, "
                                                          ":TAMANHO, :TEXTO, :GRADE, :P1, :P2, :P3, :P4, :P5)"));
        for (const LinhaEtiqueta& l : fila) {
            // The cuts match the column widths in garantirTabelasEtiquetas, because Firebird
            // refuses a text that is too long instead of shortening it. A name can outgrow its 80
            // characters once aplicarTamanho has added the size. If a column is widened there, its
            // cut must change here.
            ins.param(QStringLiteral("CODPRODUTO"), l.CODPRODUTO.left(6))
                .param(QStringLiteral("QTDE"), l.QTDE ? QVariant(*l.QTDE) : QVariant())
                .param(QStringLiteral("PRODUTO"), l.PRODUTO.left(80))
                .param(QStringLiteral("VALOR"), l.VALOR.toDouble())
                .param(QStringLiteral("CODBARRA"), l.CODBARRA.left(13))
                .param(QStringLiteral("TAMANHO"), l.TAMANHO.left(10))
                .param(QStringLiteral("TEXTO"), l.TEXTO.left(25))
                .param(QStringLiteral("GRADE"), l.GRADE.left(25));
            for (int i = 0; i < 5; ++i)
                ins.param(QStringLiteral("P%1").arg(i + 1), l.PRECOVENDA[i].toDouble());
            ins.executar();
        }
        ConexaoLocal.confirmar();
    } catch (...) {
        // This undoes the delete as well as the inserts already made.
        ConexaoLocal.desfazer();
        throw;
    }
}

// Runs one parameterised query per distinct code in the queue and keys the result by CODPRODUTO
// exactly as the row holds it. The left joins keep a product that has no supplier or brand on
// file.
QHash<QString, DerivadosProduto> lerDerivados(db::Conexao& conexao, const QList<LinhaEtiqueta>& fila) {
    QHash<QString, DerivadosProduto> r;
    db::Consulta q(conexao, QStringLiteral(
        "select p.DATA_ULTIMACOMPRA, p.LOCALICAZAO, p.AUTO_COMPLEMENTO, p.AUTO_APLICACAO, p.PRECOCUSTO, "
        "f.NOME as FORNECEDOR, m.NOME as MARCA from c000025 p "
        "left join c000009 f on f.CODIGO = p.CODFORNECEDOR left join c000019 m on m.CODIGO = p.CODMARCA "
        "where p.CODIGO = :C"));
    for (const LinhaEtiqueta& l : fila) {
        // A product queued in several sizes has several rows with one code, and is read once.
        if (r.contains(l.CODPRODUTO))
            continue;
        // A code with no product still gets an entry with default values, so a later row with the
        // same code does not query again.
        DerivadosProduto d;
        q.param(QStringLiteral("C"), l.CODPRODUTO);
        if (q.proxima()) {
            if (!q.ehNulo(QStringLiteral("DATA_ULTIMACOMPRA")))
                d.ultima_compra = q.data(QStringLiteral("DATA_ULTIMACOMPRA"));
            d.localizacao = q.texto(QStringLiteral("LOCALICAZAO")).left(30);
            d.complemento = q.texto(QStringLiteral("AUTO_COMPLEMENTO")).left(40);
            d.auto_aplicacao = q.texto(QStringLiteral("AUTO_APLICACAO")).left(40);
            d.precocusto = q.moeda(QStringLiteral("PRECOCUSTO"));
            d.fornecedor = q.texto(QStringLiteral("FORNECEDOR")).left(40);
            d.marca = q.texto(QStringLiteral("MARCA")).left(30);
        }
        // Only one row was fetched, so the cursor is closed before the next code is bound.
        q.fechar();
        r.insert(l.CODPRODUTO, d);
    }
    return r;
}

// With "12" typed, a product whose barcode is "12" is taken first; failing that, the search goes
// on with code "000012". `linha` is changed even when nothing is found, so the caller must look at
// the returned value and not at the row.
std::optional<ProdutoEtiqueta> entradaPorCodigo(db::Conexao& conexao, const QString& digitado, LinhaEtiqueta& linha) {
    std::optional<ProdutoEtiqueta> p;
    // An empty text would match the products whose barcode is stored empty, so the barcode search
    // is skipped for it.
    if (!digitado.isEmpty())
        p = produtoPor(conexao, QStringLiteral("upper(CODBARRA) = upper(cast(:V as varchar(120)))"), digitado);
    if (!p) {
        linha.CODPRODUTO = core::zerarcodigo(digitado, 6);
        if (linha.CODPRODUTO != QLatin1String("000000"))
            p = produtoPor(conexao, QStringLiteral("upper(CODIGO) = upper(cast(:V as varchar(120)))"), linha.CODPRODUTO);
    }
    if (p)
        preencher(linha, *p);
    linha.TEXTO = QStringLiteral("3");
    return p;
}

// Unlike entradaPorCodigo, this leaves the row untouched when no product is found.
std::optional<ProdutoEtiqueta> entradaPorNome(db::Conexao& conexao, const QString& digitado, LinhaEtiqueta& linha) {
    // Every name starts with the empty text, so without this test an empty cell would pick the
    // first product of the table.
    if (digitado.isEmpty())
        return std::nullopt;
    // The order decides which match is taken: "CAF" with "CAFE 250G" and "CAFE 500G" on file gives
    // "CAFE 250G".
    auto p = produtoPor(conexao, QStringLiteral("PRODUTO starting with cast(:V as varchar(120))"), digitado,
                        QStringLiteral(" order by PRODUTO"));
    if (!p)
        return std::nullopt;
    preencher(linha, *p);
    // At a price of zero or below, TEXTO keeps the value the row already had.
    if (p->precovenda > core::Moeda())
        linha.TEXTO = QStringLiteral("3");
    return p;
}

QList<produtos::LinhaGrade> gradeDoProduto(db::Conexao& conexao, const ProdutoEtiqueta& produto) {
    if (!produto.usaGrade)
        return {};
    return produtos::lerGrade(conexao, produto.codigo);
}

// Call it once, after an entry function has filled the row, because the size is appended to the
// name: "CAMISA" with "M" becomes "CAMISA M", and a second call with "G" would make it "CAMISA M
// G". VALOR is replaced by `diferenca`, not increased by it; the product code and the five extra
// prices stay as they were.
void aplicarTamanho(LinhaEtiqueta& linha, const produtos::LinhaGrade& tamanho) {
    linha.PRODUTO = linha.PRODUTO + QLatin1Char(' ') + tamanho.numeracao;
    linha.TAMANHO = tamanho.numeracao;
    linha.CODBARRA = tamanho.codbarra;
    linha.VALOR = tamanho.diferenca;
}

// Casting to a date drops the time, so a change made late on the last day still counts, and
// `between` includes both ends.
QList<LinhaEtiqueta> produtosRemarcados(db::Conexao& conexao, const QDate& inicio, const QDate& fim) {
    return linhasDoPeriodo(conexao, QStringLiteral("PRECOVENDA_NOVO > 0 and cast(DATA_REMARCACAO_VENDA as date) "
                                                   "between :INICIO and :FIM"),
                           inicio, fim);
}

// The promotion must lie wholly inside the range. For the 1st to the 31st, one running from the
// 5th to the 20th is listed, while one starting on the 25th and ending the next month is not. A
// null date fails the comparison and leaves the product out.
QList<LinhaEtiqueta> produtosPromocao(db::Conexao& conexao, const QDate& inicio, const QDate& fim) {
    return linhasDoPeriodo(conexao, QStringLiteral("cast(DATA_PROMOCAO as date) >= :INICIO and "
                                                   "cast(FIM_PROMOCAO as date) <= :FIM"),
                           inicio, fim);
}

QList<NotaEntradaEtiqueta> notasEntrada(db::Conexao& conexao, const QDate& inicio, const QDate& fim,
                                        const QString& numero) {
    const QString n = core::zerarcodigo(numero, 6);
    // An empty number pads to "000000", which stands for no filter. The flag governs both the
    // extra condition in the SQL and the binding of :NUMERO, and the two must go together.
    const bool filtrar = n != QLatin1String("000000");
    db::Consulta q(conexao, QStringLiteral(
        "select n.NUMERO, n.MODELO, n.ESPECIE, n.CFOP, n.DATA_EMISSAO, n.DATA_LANCAMENTO, n.TOTAL_PRODUTOS, "
        "n.TOTAL_NOTA, f.NOME from c000087 n left join c000009 f on f.CODIGO = n.CODFORNECEDOR "
        "where cast(n.DATA_LANCAMENTO as date) between :INICIO and :FIM%1 order by n.DATA_LANCAMENTO")
                                .arg(filtrar ? QStringLiteral(" and n.NUMERO = :NUMERO") : QString()));
    q.param(QStringLiteral("INICIO"), inicio).param(QStringLiteral("FIM"), fim);
    if (filtrar)
        q.param(QStringLiteral("NUMERO"), n);
    QList<NotaEntradaEtiqueta> r;
    while (q.proxima()) {
        NotaEntradaEtiqueta e;
        e.numero = q.texto(QStringLiteral("NUMERO"));
        e.modelo = q.texto(QStringLiteral("MODELO"));
        e.especie = q.texto(QStringLiteral("ESPECIE"));
        e.cfop = q.texto(QStringLiteral("CFOP"));
        e.fornecedor = q.texto(QStringLiteral("NOME"));
        e.data_emissao = q.data(QStringLiteral("DATA_EMISSAO"));
        e.data_lancamento = q.data(QStringLiteral("DATA_LANCAMENTO"));
        e.total_produtos = q.moeda(QStringLiteral("TOTAL_PRODUTOS"));
        e.total_nota = q.moeda(QStringLiteral("TOTAL_NOTA"));
        r << e;
    }
    return r;
}

// `numero` is compared as given, with no padding here, so it must have the form stored in the
// invoice items. The supplier join supplies no column; it is there to drop items whose product has
// no supplier on file.
QList<LinhaEtiqueta> itensNotaEntrada(db::Conexao& conexao, const QString& numero, int ramoAtividade, int vimp_qnt) {
    db::Consulta q(conexao, QStringLiteral(
        "select i.CODPRODUTO, i.QTDE, p.PRODUTO, p.PRECOVENDA, p.UNIDADE, p.PRECOVENDA1, p.PRECOVENDA2, "
        "p.PRECOVENDA3, p.PRECOVENDA4, p.PRECOVENDA5 from c000088 i "
        "join c000025 p on p.CODIGO = i.CODPRODUTO join c000009 f on f.CODIGO = p.CODFORNECEDOR "
        "where i.NOTAFISCAL = :NUMERO order by i.NOTAFISCAL"));
    q.param(QStringLiteral("NUMERO"), numero);
    // Otherwise the item's quantity sets the number of labels: 2.5 gives 2, 3.5 gives 4 and 0.4
    // gives 0.
    const bool umaPorItem = ramoAtividade == 2 && vimp_qnt == 2;
    QList<LinhaEtiqueta> r;
    while (q.proxima()) {
        LinhaEtiqueta l;
        l.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        l.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        // the integer column takes the quantity to the even neighbour on a half
        l.QTDE = umaPorItem ? 1 : int(std::nearbyint(q.real(QStringLiteral("QTDE"))));
        l.VALOR = q.moeda(QStringLiteral("PRECOVENDA"));
        l.unidade = q.texto(QStringLiteral("UNIDADE"));
        l.TEXTO = QStringLiteral("3");
        for (int i = 0; i < 5; ++i)
            l.PRECOVENDA[i] = q.moeda(QStringLiteral("PRECOVENDA%1").arg(i + 1));
        r << l;
    }
    return r;
}

// Rounds to cents first, then swaps each digit for the letter at that position, so 7.3 becomes
// "7,30" and then "H,DA" with the default letters. The comma and a minus sign pass through
// unchanged. A table that is not ten long is replaced by the default, which keeps the index 0 to 9
// within range.
QString codigoRestrito(core::Moeda precocusto, const QString& tabela) {
    const QString letras = tabela.size() == 10 ? tabela : QStringLiteral("ABCDEFGHIJ");
    QString r = precocusto.arredondar(2).texto(2, QLatin1Char(','));
    for (QChar& c : r)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = letras.at(c.unicode() - '0');
    return r;
}

// The setting is trimmed and put in upper case before it is checked, so a table typed in lower
// case is accepted. "ABCDEFGHIA" is refused because 0 and 9 would both print as A.
QString tabelaCodigoCusto(db::Conexao& conexao) {
    const QString padrao = QStringLiteral("ABCDEFGHIJ");
    db::Consulta q(conexao, QStringLiteral("select first 1 ETIQUETA_CODIGO_CUSTO from c000001"));
    if (!q.proxima())
        return padrao;
    const QString t = q.texto(QStringLiteral("ETIQUETA_CODIGO_CUSTO")).trimmed().toUpper();
    // ten distinct letters, or two digits could print alike
    if (t.size() != 10 || QSet<QChar>(t.begin(), t.end()).size() != 10)
        return padrao;
    // A digit or a comma in the table could be read as part of a real price, so a single character
    // that is not a letter rejects the whole setting.
    for (QChar c : t)
        if (!c.isLetter())
            return padrao;
    return t;
}

}  // namespace produtos_troca
