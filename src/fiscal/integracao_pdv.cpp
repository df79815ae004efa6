/*
 * Turns one sale of the outside point-of-sale database into a local output invoice. The typed
 * request is checked, the sale is read in full into a VendaPdv, and only then are codes drawn and
 * the client, products, header and items written in a single posting. The reference built from
 * coupon, day and point of sale ties the two systems together: it is looked up before the outside
 * read, before the codes are drawn and again inside the posting, which also stores it. Reads on
 * the local connection are rolled back before the posting begins, so that order of calls has to be
 * kept.
 */
#include "fiscal/integracao_pdv.h"

#include "core/codigos.h"
#include "core/postagem.h"
#include "db/conexao.h"
#include "fiscal/gravacao_nota.h"
#include "fiscal/nota_saida.h"
#include "fiscal/numeracao_nota.h"

namespace fiscal {

using core::Moeda;

namespace {

const QString kLoja = QStringLiteral("000001");
// The client an invoice takes when the outside sale brings no customer; c000007 is then neither
// searched nor written.
const QString kConsumidor = QStringLiteral("000001");
// the item took no stock movement of its own; a later save on the invoice
// screen must not take a code for one ("0" would be read as a movement code)
const QString kSemMovimento = QStringLiteral("XXXXXX");

// Accepts ASCII digits alone and refuses empty text, so a sign, an inner space or a digit of
// another script fails the check and toLongLong can later read what passed.
bool soDigitos(const QString& t) {
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Trims, then drops leading zeros but stops before the last character, so " 0012 " gives "12",
// "000" gives "0" and blank text stays empty.
QString semZeros(const QString& t) {
    const QString r = t.trimmed();
    qsizetype k = 0;
    while (k + 1 < r.size() && r[k] == u'0')
        ++k;
    return r.mid(k);
}

QString texto(const QVariantMap& linha, const char* coluna) { return linha.value(QLatin1String(coluna)).toString(); }

// Null, empty or unreadable text becomes 0 here without an error, while moeda refuses text it
// can't read.
double real(const QVariantMap& linha, const char* coluna) { return texto(linha, coluna).toDouble(); }

// Reads a money column: null or blank counts as zero, and text that is no number raises
// ErroBancoPdv naming the column, which stops the import before anything local is written.
Moeda moeda(const QVariantMap& linha, const char* coluna) {
    const QString t = texto(linha, coluna).trimmed();
    if (t.isEmpty())
        return {};
    // The minus is taken off before deTexto and put back on its result: "-12.50" is parsed as
    // "12.50" and then negated.
    const bool negativo = t.startsWith(u'-');
    if (const auto m = Moeda::deTexto(negativo ? QStringView(t).mid(1) : QStringView(t)))
        return negativo ? -*m : *m;
    throw ErroBancoPdv(QStringLiteral("O valor \"%1\" da coluna %2 não é um número.").arg(t, QLatin1String(coluna)));
}

// The day as the outside database compares it: from its start to the next
// day's start, the next day's midnight left out (it belongs to that day).
QVariantList dia(const QDate& d) { return {QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0))}; }

// What the invoice needs from the store's row. With no row found the series stays empty, simples
// stays false and the municipality fields stay blank.
struct Loja {
    QString serie;
    bool simples = false;
    QString cidade, uf, municipio, ibge;
};

Loja lerLoja(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CONHECIMENTO, OPTANTE_SIMPLES, CIDADE, UF, COD_MUNICIPIO_IBGE, IBGE "
                                           "from c000004 where CODIGO = :C"));
    q.param(QStringLiteral("C"), kLoja);
    Loja l;
    if (q.proxima()) {
        // This column supplies the invoice's series, which is also part of the request for the
        // next number.
        l.serie = q.ehNulo(QStringLiteral("CONHECIMENTO")) ? QString() : q.texto(QStringLiteral("CONHECIMENTO")).trimmed();
        l.simples = q.texto(QStringLiteral("OPTANTE_SIMPLES")).trimmed() == QLatin1String("S");
        l.cidade = q.texto(QStringLiteral("CIDADE"));
        l.uf = q.texto(QStringLiteral("UF"));
        l.municipio = q.texto(QStringLiteral("COD_MUNICIPIO_IBGE"));
        l.ibge = q.texto(QStringLiteral("IBGE"));
    }
    return l;
}

// A municipality as the client's row takes it, from c000006 or from the store's own fields.
struct Cidade {
    QString cidade, uf, municipio, ibge;
};

// The registered city the customer's address names: the same name first (the
// plain "contains" of the outside rule took "SAO PAULO DO POTENGI" for
// "SAO PAULO" when it came first), in the address's state first, then a name
// that contains it; letter case and accents ignored. A city matching none, or
// none given, takes the store's own municipality.
Cidade cidadeDoCliente(db::Conexao& conexao, const ClienteVendaPdv& c, const Loja& loja) {
    const QString nome = c.cidade.trimmed();
    // A blank name must not reach the query, because "containing" an empty text matches every
    // named city and the first one would be taken.
    if (!nome.isEmpty()) {
        db::Consulta q(conexao, QStringLiteral(
                                    "select first 1 CIDADE, UF, MUNICIPIO, IBGE from c000006 "
                                    "where CIDADE collate UNICODE_CI_AI containing :N "
                                    "order by iif(CIDADE collate UNICODE_CI_AI = :N, 0, 1), iif(UF = :UF, 0, 1), CODIGO"));
        // The UF comparison in the ordering has no collation of its own, so the state is put in
        // upper case first. With "sao paulo" and "sp", a row "SÃO PAULO"/"SP" sorts as 0, 0 and
        // comes ahead of "SÃO PAULO DO POTENGI"/"RN", which sorts as 1, 1; CODIGO settles what is
        // still tied.
        q.param(QStringLiteral("N"), nome).param(QStringLiteral("UF"), c.uf.trimmed().toUpper());
        if (q.proxima())
            return {q.texto(QStringLiteral("CIDADE")), q.texto(QStringLiteral("UF")), q.texto(QStringLiteral("MUNICIPIO")),
                    q.texto(QStringLiteral("IBGE"))};
    }
    return {loja.cidade, loja.uf, loja.municipio, loja.ibge};
}

// The local client whose CPF/CNPJ is the document, punctuation ignored.
QString clientePorDocumento(db::Conexao& conexao, const QString& documento) {
    // Only the stored side loses its punctuation: "123.456.789-01" is compared as "12345678901",
    // so the document passed in must be bare digits. When several clients share it the lowest
    // CODIGO wins, and an empty result tells gravarVendaPdv to create a client.
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000007 where "
                                           "replace(replace(replace(CPF, '.', ''), '-', ''), '/', '') = :D "
                                           "order by CODIGO"));
    q.param(QStringLiteral("D"), documento);
    return q.proxima() ? q.texto(QStringLiteral("CODIGO")) : QString();
}

// Compares the whole reference for equality, so it finds just the sales whose reference was built
// in the form referenciaVendaPdv gives.
bool jaImportada(db::Conexao& conexao, const QString& referencia) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000061 where REFERENCIA_PDV = :R"));
    q.param(QStringLiteral("R"), referencia);
    return q.proxima();
}

// Shows the coupon as it was typed, leading zeros included, although the lookup ignores them.
RecusaVendaPdv recusaJaCadastrada(const PedidoVendaPdv& p) {
    return RecusaVendaPdv(QStringLiteral("Nota ") + p.cupom + QStringLiteral(" já cadastrada."));
}

// Keys of the product table and the barcode must fit their columns: a longer
// one would fail the posting with the engine's truncation error.
void conferirProdutos(const VendaPdv& v) {
    for (const ItemVendaPdv& i : v.itens) {
        // The plu becomes the product's CODIGO, so an empty one is refused as well as a long one.
        // It is not cut as the descriptions are, since a shortened key could land on another
        // product.
        if (i.plu.isEmpty() || i.plu.size() > 6)
            throw RecusaVendaPdv(QStringLiteral("O código \"%1\" do produto %2 não cabe no cadastro de produtos "
                                                "(até 6 caracteres). Nada foi importado.")
                                     .arg(i.plu, i.descricao));
        // An empty barcode passes, and gravarProduto stores it as null.
        if (i.sku.size() > 13)
            throw RecusaVendaPdv(QStringLiteral("O código de barras \"%1\" do produto %2 tem mais de 13 caracteres. "
                                                "Nada foi importado.")
                                     .arg(i.sku, i.descricao));
    }
}

// Updates the product whose CODIGO is the item's plu and inserts it when the update touches no
// row. An existing product has its prices, stock and tax columns overwritten with the values read
// from the sale.
void gravarProduto(db::Conexao& conexao, const ItemVendaPdv& i, const QDateTime& agora) {
    // Both statements are built from this one list, and each name serves as column and as
    // parameter. A column added here also needs a value bound in valer.
    static const char* const kColunas[] = {"PRODUTO", "UNIDADE", "PRECOCUSTO", "PRECOVENDA", "ESTOQUE", "ESTOQUEMINIMO",
                                           "CST", "NCM", "CLASSIFICACAO_FISCAL", "ALIQUOTA", "IPI", "TIPO", "SITUACAO",
                                           "PISCOFINS", "INCIDENCIA_PISCOFINS", "IAT", "IPPT", "SITUACAO_TRIBUTARIA",
                                           "FLAG_SIS", "CSOSN", "IND_CFOP_VENDA_DENTRO"};
    // For "NCM" the three lists receive "NCM = :NCM", "NCM" and ":NCM"; the first serves the
    // update, the other two the insert.
    QStringList sets, colunas, valores;
    for (const char* c : kColunas) {
        const QString n = QLatin1String(c);
        sets << n + QStringLiteral(" = :") + n;
        colunas << n;
        valores << QLatin1Char(':') + n;
    }
    // Binds the parameters that the update and the insert share, CODIGO among them, which is the
    // key in one and a value in the other.
    const auto valer = [&](db::Consulta& q) {
        const QString classe = i.classeFiscal.left(20);
        q.param(QStringLiteral("CODIGO"), i.plu)
            .param(QStringLiteral("PRODUTO"), i.descricao.left(120))
            .param(QStringLiteral("UNIDADE"), QStringLiteral("UN"))
            .param(QStringLiteral("PRECOCUSTO"), QVariant::fromValue(i.unitario))
            .param(QStringLiteral("PRECOVENDA"), QVariant::fromValue(i.unitario))
            .param(QStringLiteral("ESTOQUE"), i.estoque)
            .param(QStringLiteral("ESTOQUEMINIMO"), i.estoqueMinimo)
            .param(QStringLiteral("CST"), QStringLiteral("000"))
            .param(QStringLiteral("NCM"), classe)
            .param(QStringLiteral("CLASSIFICACAO_FISCAL"), classe)
            .param(QStringLiteral("ALIQUOTA"), i.aliquotaProduto)
            .param(QStringLiteral("IPI"), 0.0)
            .param(QStringLiteral("TIPO"), QStringLiteral("00 - Mercadoria para Revenda"))
            .param(QStringLiteral("SITUACAO"), 0)
            .param(QStringLiteral("PISCOFINS"), QStringLiteral("N"))
            .param(QStringLiteral("INCIDENCIA_PISCOFINS"), QStringLiteral("NENHUMA"))
            .param(QStringLiteral("IAT"), QStringLiteral("T"))
            .param(QStringLiteral("IPPT"), QStringLiteral("T"))
            .param(QStringLiteral("SITUACAO_TRIBUTARIA"), QStringLiteral("T"))
            .param(QStringLiteral("FLAG_SIS"), QStringLiteral("S"))
            .param(QStringLiteral("CSOSN"), QStringLiteral("102"))
            .param(QStringLiteral("IND_CFOP_VENDA_DENTRO"), QStringLiteral("5102"));
    };
    db::Consulta& u = conexao.preparada(
        QStringLiteral("update c000025 set %1 where CODIGO = :CODIGO").arg(sets.join(QStringLiteral(", "))));
    valer(u);
    // A count above zero means the product was already there. CODBARRA and DATA_CADASTRO appear in
    // the insert alone, so an existing product keeps its barcode and registration date.
    if (u.executar() > 0)
        return;
    db::Consulta& n = conexao.preparada(
        QStringLiteral("insert into c000025 (CODIGO, CODBARRA, DATA_CADASTRO, %1) values (:CODIGO, :CODBARRA, "
                       ":DATA_CADASTRO, %2)")
            .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    valer(n);
    n.param(QStringLiteral("CODBARRA"), i.sku.isEmpty() ? QVariant() : QVariant(i.sku))
        .param(QStringLiteral("DATA_CADASTRO"), agora)
        .executar();
}

// The customer's row: the client the document names updated, or a new one
// with the code drawn for it. Texts longer than their columns are cut.
void gravarCliente(db::Conexao& conexao, const QString& codigo, bool novo, const QString& documento,
                   const ClienteVendaPdv& c, const Cidade& cidade) {
    // an update keeps the document as the registration wrote it (with its punctuation)
    const QString colunas = QStringLiteral(
        "NOME = :NOME, APELIDO = :APELIDO, ENDERECO = :ENDERECO, NUMERO = :NUMERO, "
        "COMPLEMENTO = :COMPLEMENTO, BAIRRO = :BAIRRO, CIDADE = :CIDADE, CEP = :CEP, TELEFONE1 = :T1, "
        "TELEFONE2 = :T2, TELEFONE3 = :T3, COD_MUNICIPIO_IBGE = :MUNICIPIO, IBGE = :IBGE, UF = :UF");
    db::Consulta q(conexao, novo ? QStringLiteral("insert into c000007 (CODIGO, CPF, NOME, APELIDO, ENDERECO, NUMERO, "
                                                  "COMPLEMENTO, BAIRRO, CIDADE, CEP, TELEFONE1, TELEFONE2, TELEFONE3, "
                                                  "COD_MUNICIPIO_IBGE, IBGE, UF) values (:CODIGO, :CPF, :NOME, "
                                                  ":APELIDO, :ENDERECO, :NUMERO, :COMPLEMENTO, :BAIRRO, :CIDADE, :CEP, "
                                                  ":T1, :T2, :T3, :MUNICIPIO, :IBGE, :UF)")
                                 : QStringLiteral("update c000007 set %1 where CODIGO = :CODIGO").arg(colunas));
    // The update text has no :CPF parameter, so the document is bound for a new client only.
    if (novo)
        q.param(QStringLiteral("CPF"), documento);
    // City, state and municipality codes come from the resolved Cidade, not from the typed
    // address, so the four agree with one another.
    q.param(QStringLiteral("CODIGO"), codigo)
        .param(QStringLiteral("NOME"), c.nome.left(80))
        .param(QStringLiteral("APELIDO"), c.nome.left(50))
        .param(QStringLiteral("ENDERECO"), c.endereco.left(80))
        .param(QStringLiteral("NUMERO"), c.numero.left(10))
        .param(QStringLiteral("COMPLEMENTO"), c.complemento.left(80))
        .param(QStringLiteral("BAIRRO"), c.bairro.left(30))
        .param(QStringLiteral("CIDADE"), cidade.cidade.left(40))
        .param(QStringLiteral("CEP"), c.cep.left(10))
        .param(QStringLiteral("T1"), c.telefone1.left(20))
        .param(QStringLiteral("T2"), c.telefone2.left(20))
        .param(QStringLiteral("T3"), c.telefone3.left(20))
        .param(QStringLiteral("MUNICIPIO"), cidade.municipio.left(10))
        .param(QStringLiteral("IBGE"), cidade.ibge.left(5))
        .param(QStringLiteral("UF"), cidade.uf.left(2))
        .executar();
}

}  // namespace

// Because leading zeros are dropped, coupon "0012" at point of sale "03" and coupon "12" at "3" on
// the same day give one reference. The buyer's document is not part of it, so the same coupon
// under another document still counts as imported. Stored references are compared as text, so
// changing this format would stop earlier imports from being recognised.
QString referenciaVendaPdv(const PedidoVendaPdv& p) {
    return semZeros(p.cupom) + QLatin1Char('|') + p.data.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|') +
           semZeros(p.pdv);
}

// Returns the message to show, or nullopt when the request can be used. Coupon and point of sale
// are measured without leading zeros, and 18 digits always fit a qlonglong, so the conversions in
// lerVendaPdv can't overflow.
std::optional<QString> conferirPedidoVendaPdv(const PedidoVendaPdv& p) {
    // the fields take digits only; a number too long for the outside columns is no sale either
    const auto campo = [](const QString& t) { return soDigitos(t.trimmed()) && semZeros(t).size() <= 18; };
    // The document's zeros are significant, so its length is measured with them; punctuation in it
    // fails the digit check.
    const QString documento = p.documento.trimmed();
    if (!campo(p.cupom) || !campo(p.pdv) || !soDigitos(documento) || documento.size() > 18 || !p.data.isValid())
        return QString::fromUtf8(kPreencherCampos);
    return std::nullopt;
}

// Collects the sale with four kinds of query: the sale, its lines, each line's product and the
// customer. It relies on conferirPedidoVendaPdv having accepted the request.
VendaPdv lerVendaPdv(BancoPdv& banco, const PedidoVendaPdv& p) {
    // toLongLong gives 0 for text it can't convert, so unchecked fields would search for ticket or
    // point of sale 0 instead of failing.
    const qlonglong cupom = semZeros(p.cupom).toLongLong(), pdv = semZeros(p.pdv).toLongLong();
    const QVariantList periodo = dia(p.data);
    // The placeholders are positional, so the value list must follow the order of the question
    // marks; the items query below has another order. If the day holds more than one match, the
    // earliest is taken.
    const auto vendas = banco.consultar(
        QStringLiteral("select start_time, amount_due, discount, increase from sale where ticket_number = ? and "
                       "start_time >= ? and start_time < ? and store_key = ? and POS_NUMBER = ? order by start_time "
                       "limit 1"),
        {cupom, periodo[0], periodo[1], kLojaPdv, pdv});
    if (vendas.empty())
        throw RecusaVendaPdv(QString::fromUtf8(kVendaNaoEncontrada));
    const QVariantMap& s = vendas.front();
    VendaPdv v;
    // a column with fractions of a second gives them after the seconds
    v.inicio = QDateTime::fromString(texto(s, "start_time").left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A start time that can't be parsed falls back to midnight of the requested day, so the
    // invoice still gets the right date.
    if (!v.inicio.isValid())
        v.inicio = QDateTime(p.data, QTime(0, 0));
    v.devido = moeda(s, "amount_due");
    v.desconto = moeda(s, "discount");
    v.acrescimo = moeda(s, "increase");

    // Voided lines are left out here, so they reach neither the invoice nor the product table.
    const auto linhas = banco.consultar(
        QStringLiteral("select sequence, plu_id, quantity, unit_price, amount, tax_percent, discount, desc_plu, sku_id "
                       "from sale_item where ticket_number = ? and store_key = ? and POS_NUMBER = ? and "
                       "start_time >= ? and start_time < ? and voided = 0 order by sequence"),
        {cupom, kLojaPdv, pdv, periodo[0], periodo[1]});
    for (const QVariantMap& l : linhas) {
        ItemVendaPdv i;
        i.sequencia = texto(l, "sequence").toInt();
        i.plu = texto(l, "plu_id").trimmed();
        i.sku = texto(l, "sku_id").trimmed();
        i.descricao = texto(l, "desc_plu").trimmed();
        i.qtde = real(l, "quantity");
        i.unitario = moeda(l, "unit_price");
        i.total = moeda(l, "amount");
        i.aliquota = real(l, "tax_percent");
        i.desconto = moeda(l, "discount");
        // The left join keeps a product that has no tax type; its percent is then null and reads
        // as 0. This rate goes to the product's row, while the line's own tax_percent is what the
        // invoice item uses.
        const auto plu = banco.consultar(
            QStringLiteral("select p.fiscal_class, p.quantity, p.quantity_min, t.percent from plu p left join tax_type t "
                           "on t.tax_type_key = p.tax_type_key where p.id = ?"),
            {i.plu});
        // For a plu the outside table doesn't have, the fiscal class stays empty and the stock
        // figures and rate stay 0, and the item is still imported.
        if (!plu.empty()) {
            i.classeFiscal = texto(plu.front(), "fiscal_class").trimmed();
            i.estoque = real(plu.front(), "quantity");
            i.estoqueMinimo = real(plu.front(), "quantity_min");
            i.aliquotaProduto = real(plu.front(), "percent");
        }
        v.itens.push_back(std::move(i));
    }

    // The document is matched against the customer's identifiers of types 1 and 2. The left join
    // lets a customer without an address through with blank address fields, for which
    // cidadeDoCliente gives the store's municipality.
    const auto clientes = banco.consultar(
        QStringLiteral("select c.customer_name, c.customer_phone1, c.customer_phone2, a.custaddr_address, "
                       "a.custaddr_number, a.custaddr_comple, a.custaddr_neig, a.custaddr_city, a.custaddr_state, "
                       "a.custaddr_zip, a.custaddr_phone_number from customer c join customer_sku k on "
                       "k.customer_key = c.customer_key left join customer_address a on a.customer_key = "
                       "c.customer_key where k.customer_sku_id = ? and k.customer_sku_type_key in (1, 2) "
                       "order by c.customer_key limit 1"),
        {p.documento.trimmed()});
    // When no customer matches, cliente stays unset and the invoice goes to kConsumidor; that is
    // not an error.
    if (!clientes.empty()) {
        const QVariantMap& c = clientes.front();
        ClienteVendaPdv k;
        k.nome = texto(c, "customer_name").trimmed();
        k.telefone1 = texto(c, "customer_phone1").trimmed();
        k.telefone2 = texto(c, "customer_phone2").trimmed();
        k.endereco = texto(c, "custaddr_address").trimmed();
        k.numero = texto(c, "custaddr_number").trimmed();
        k.complemento = texto(c, "custaddr_comple").trimmed();
        k.bairro = texto(c, "custaddr_neig").trimmed();
        k.cidade = texto(c, "custaddr_city").trimmed();
        k.uf = texto(c, "custaddr_state").trimmed();
        k.cep = texto(c, "custaddr_zip").trimmed();
        k.telefone3 = texto(c, "custaddr_phone_number").trimmed();
        v.cliente = k;
    }
    return v;
}

// Prepares the whole invoice in memory first, then writes it in one posting. The refusals that can
// be known early come before any code is drawn.
NotaVendaPdv gravarVendaPdv(db::Conexao& conexao, db::Conexao& econexao2, const PedidoVendaPdv& pedido,
                            const VendaPdv& venda, const QString& natureza, const QDateTime& agora) {
    const QString referencia = referenciaVendaPdv(pedido);
    const QString documento = pedido.documento.trimmed();
    conferirProdutos(venda);
    if (jaImportada(conexao, referencia))
        throw recusaJaCadastrada(pedido);
    const Loja loja = lerLoja(conexao);
    QString codcliente = kConsumidor;
    bool clienteNovo = false;
    Cidade cidade;
    // An existing client is reused by document and an empty code marks a new one, whose code is
    // drawn further down, after the rollback.
    if (venda.cliente) {
        codcliente = clientePorDocumento(conexao, documento);
        cidade = cidadeDoCliente(conexao, *venda.cliente, loja);
        clienteNovo = codcliente.isEmpty();
    }
    // the reads above ran in the standing transaction: the posting starts clean
    conexao.desfazer();

    NotaSaida n = iniciarNotaSaida(conexao, econexao2, kLoja, agora.date());
    // iniciarNotaSaida was given this connection too, so it is rolled back once more before the
    // posting.
    conexao.desfazer();
    // Client and item codes are drawn through econexao2, ahead of the posting, which runs on
    // conexao.
    if (clienteNovo)
        codcliente = core::codifica(econexao2, QStringLiteral("000007"));
    // One code for each item, in the items' order; the loop below pairs them by index.
    const QStringList codigosItens =
        core::codificaBloco(econexao2, QStringLiteral("000062"), static_cast<int>(venda.itens.size()));

    n.cfop = QStringLiteral("5102");
    n.natureza = natureza.left(20);
    // The issue date is the day of the sale, while the exit date and the hour are those of the
    // import.
    n.data = venda.inicio.date();
    n.dataSaida = agora.date();
    n.hora = agora.toString(QStringLiteral("HH:mm"));
    n.codcliente = codcliente;
    n.codvendedor = QStringLiteral("S/VEND");
    n.modelo = QStringLiteral("55");
    n.serie = loja.serie;
    n.operacao = QStringLiteral("V");
    n.baixaEstoque = QStringLiteral("S");
    n.nfeSituacao = 3;
    // Works back from the amount due to the products' value: 95.00 due with 10.00 discount and
    // 5.00 increase gives 95 + 10 - 5 = 100.00.
    n.valorProdutos = venda.devido + venda.desconto - venda.acrescimo;
    n.totalNota = venda.devido;
    n.desconto = venda.desconto;
    n.itensQtde = static_cast<int>(venda.itens.size());
    for (size_t k = 0; k < venda.itens.size(); ++k) {
        const ItemVendaPdv& v = venda.itens[k];
        ItemNota i;
        i.codigo = codigosItens[static_cast<qsizetype>(k)];
        i.item = v.sequencia;
        i.codProduto = v.plu;
        i.codLancamento = kSemMovimento;
        i.produto = v.descricao;
        i.unidade = QStringLiteral("UN");
        i.qtde = v.qtde;
        i.unitario = v.unitario;
        // The subtotal is computed here and rounded to cents, before discount: 3.99 x 1.255 =
        // 5.00745 becomes 5.01. The total further down is the outside amount as read, so the two
        // need not differ by exactly the discount.
        i.subtotal = (v.unitario * v.qtde).arredondar(2);
        i.desconto = v.desconto;
        i.total = v.total;
        i.aliquotaIcms = v.aliquota;
        // The tax is rounded item by item, so the header's sum equals the sum of the items: 50.00
        // at 18 percent gives 9.00.
        i.valorIcms = v.aliquota != 0 ? (v.total * v.aliquota / 100.0).arredondar(2) : Moeda();
        i.baseCalculo = v.total;
        i.cfop = QStringLiteral("5102");
        i.cst = QStringLiteral("000");
        i.csosn = QStringLiteral("102");
        i.classificacao = v.classeFiscal.left(20);
        i.ncm = v.classeFiscal.left(20);
        // The header's tax base and tax grow from what iniciarNotaSaida returned, so both must
        // start at zero there.
        n.baseCalculo += i.baseCalculo;
        n.valorIcms += i.valorIcms;
        n.itens.push_back(std::move(i));
    }
    // Runs after the loop, so the texts are made from an invoice that already has its items and
    // totals.
    if (loja.simples) {
        const auto inf = textosSimples(n, 0);  // every item is CSOSN 102: the two lines without credit
        n.inf[0] = inf[0];
        n.inf[1] = inf[1];
    }

    // Everything in the lambda belongs to one posting, so an exception from any step, the refusal
    // included, leaves none of it written. Client and products go in before the header and items
    // that name them.
    return core::postarComResultado(conexao, [&] {
        // another workstation may have imported it since the check above
        if (jaImportada(conexao, referencia))
            throw recusaJaCadastrada(pedido);
        // The number is set on a copy, so the prepared invoice stays unnumbered if the lambda has
        // to run again.
        NotaSaida escrita = n;
        if (venda.cliente)
            gravarCliente(conexao, codcliente, clienteNovo, documento, *venda.cliente, cidade);
        for (const ItemVendaPdv& i : venda.itens)
            gravarProduto(conexao, i, agora);
        // The number is taken inside the posting, after the repeated check, so a sale refused as
        // already imported takes none.
        PedidoNumeroNota pedidoNumero;
        pedidoNumero.loja = kLoja;
        pedidoNumero.modelo = escrita.modelo;
        pedidoNumero.serie = escrita.serie;
        escrita.numero = tomarNumeroNota(conexao, pedidoNumero).numero;
        gravarCabecalhoNota(conexao, escrita);
        // Needs the header row just written, since it finds it by CODIGO. Storing the reference in
        // the same posting means the invoice can't exist without the mark that jaImportada looks
        // for.
        db::Consulta(conexao, QStringLiteral("update c000061 set REFERENCIA_PDV = :R, INDUSTRIALIZACAO = 'N', "
                                             "PERDA = 'N' where CODIGO = :C"))
            .param(QStringLiteral("R"), referencia)
            .param(QStringLiteral("C"), escrita.codigo)
            .executar();
        gravarItensNota(conexao, escrita);
        return NotaVendaPdv{escrita.codigo, escrita.numero, escrita.codcliente};
    });
}

// Joins the steps in order of cost: the fields need no database, the reference needs one local
// query, and the outside database is reached last.
NotaVendaPdv importarVendaPdv(db::Conexao& conexao, db::Conexao& econexao2, BancoPdv& banco,
                              const PedidoVendaPdv& pedido, const QString& natureza, const QDateTime& agora) {
    if (const auto recusa = conferirPedidoVendaPdv(pedido))
        throw RecusaVendaPdv(*recusa);
    const bool importada = jaImportada(conexao, referenciaVendaPdv(pedido));
    // The answer is kept in a variable so that the transaction opened by the lookup ends in both
    // cases, before a refusal is thrown and before the outside database is read.
    conexao.desfazer();
    if (importada)
        throw recusaJaCadastrada(pedido);
    // lerVendaPdv is evaluated as an argument, so a sale not found or a failure of the outside
    // database surfaces before gravarVendaPdv begins.
    return gravarVendaPdv(conexao, econexao2, pedido, lerVendaPdv(banco, pedido), natureza, agora);
}

}  // namespace fiscal
