// Stock write-offs: c000096, c000097 and their movements in c000032.
#include "produtos/baixa_estoque.h"

#include "core/codigos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "produtos/movimento_estoque.h"

namespace produtos {

namespace {

// Wraps the amount in a QVariant as core::Moeda itself, with no detour through a double or a text.
QVariant dinheiro(const core::Moeda& m) { return QVariant::fromValue(m); }

// Looks up one value by code: `sql` must have a single :C parameter and the wanted column first.
// nullopt means no such row, which differs from a row whose name is empty.
std::optional<QString> nome(db::Conexao& conexao, const QString& sql, const QString& codigo) {
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("C"), codigo);
    if (q.proxima())
        return q.valor(0).toString();
    return std::nullopt;
}

// The reference every movement of a document carries.
QString referencia(const QString& CODIGO) { return CODIGO + QStringLiteral("BE"); }

// Discount and surcharge here are the document's own; those of the lines are already inside
// SUBTOTAL. A subtotal of 100.00 with 5.00 added and 10.00 off gives 95.00. Call it after every
// change of SUBTOTAL.
void totalizar(BaixaEstoque& b) { b.TOTAL = b.SUBTOTAL + b.ACRESCIMO - b.DESCONTO; }

}  // namespace

const QString kBaixaFinalizada = QStringLiteral("Impossível Alterar ,movimento já finalizado");

// The position is the stored TIPO less one, so TIPO 1 is the first entry. Reordering or inserting
// entries would change the name shown for documents already saved.
QStringList tiposBaixa() {
    return {QStringLiteral("INSTALAÇÃO"), QStringLiteral("GARANTIA DE SERVIÇO"), QStringLiteral("SAIDA PARA OFICINA"),
            QStringLiteral("DOAÇÃO"), QStringLiteral("TRANSFÊNCIA FILIAL")};
}

// Turns the document's TIPO into the kind recorded on its stock movements. TIPO 2 gives 18, while
// 1, 5 and any unexpected value fall to 17.
int movimentoBaixa(int TIPO) {
    switch (TIPO) {
    case 2: return 18;
    case 3: return 19;
    case 4: return 20;
    default: return 17;  // installation and the branch transfer, which has no kind of its own
    }
}

QStringList codigosBaixas(db::Conexao& conexao) {
    QStringList r;
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000096 order by CODIGO"));
    while (q.proxima())
        r << q.texto(QStringLiteral("CODIGO"));
    return r;
}

// Reads the header with the names of client, seller and branch, then the lines. The left joins
// keep a document readable when one of those records no longer exists. nullopt means there is no
// document with this code.
std::optional<BaixaEstoque> lerBaixa(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select b.CODIGO, b.DATA, b.CODCLIENTE, b.CODVENDEDOR, b.SUBTOTAL, b.DESCONTO, "
                                           "b.ACRESCIMO, b.TOTAL, b.OBS1, b.OBS2, b.OBS3, b.OBS4, b.TIPO, b.FINALIZADO, "
                                           "b.CODFILIAL, c.NOME as CLIENTE, v.NOME as VENDEDOR, f.FILIAL from c000096 b "
                                           "left join c000007 c on c.CODIGO = b.CODCLIENTE left join c000008 v on "
                                           "v.CODIGO = b.CODVENDEDOR left join c000004 f on f.CODIGO = b.CODFILIAL "
                                           "where b.CODIGO = :C"));
    q.param(QStringLiteral("C"), CODIGO);
    if (!q.proxima())
        return std::nullopt;
    BaixaEstoque b;
    b.CODIGO = q.texto(QStringLiteral("CODIGO"));
    b.DATA = q.ehNulo(QStringLiteral("DATA")) ? QDateTime() : q.dataHora(QStringLiteral("DATA"));
    b.CODCLIENTE = q.texto(QStringLiteral("CODCLIENTE"));
    b.CODVENDEDOR = q.texto(QStringLiteral("CODVENDEDOR"));
    b.SUBTOTAL = q.moeda(QStringLiteral("SUBTOTAL"));
    b.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
    b.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
    b.TOTAL = q.moeda(QStringLiteral("TOTAL"));
    // OBS is indexed from 0 while the columns run from OBS1 to OBS4.
    for (int i = 0; i < 4; ++i)
        b.OBS[size_t(i)] = q.texto(QStringLiteral("OBS%1").arg(i + 1));
    // A document saved without a type is taken as the first one.
    b.TIPO = q.ehNulo(QStringLiteral("TIPO")) ? 1 : int(q.inteiro(QStringLiteral("TIPO")));
    b.FINALIZADO = int(q.inteiro(QStringLiteral("FINALIZADO")));
    b.CODFILIAL = q.texto(QStringLiteral("CODFILIAL"));
    b.cliente = q.texto(QStringLiteral("CLIENTE"));
    b.vendedor = q.texto(QStringLiteral("VENDEDOR"));
    b.filial = q.texto(QStringLiteral("FILIAL"));
    q.fechar();
    // the items have no key of their own: their order is the insertion's
    db::Consulta qi(conexao, QStringLiteral("select CODPRODUTO, PRODUTO, UNIDADE, QTDE, UNITARIO, DESCONTO, ACRESCIMO, "
                                            "TOTAL, CODORCAMENTO from c000097 where CODORCAMENTO = :C order by RDB$DB_KEY"));
    qi.param(QStringLiteral("C"), CODIGO);
    while (qi.proxima())
        b.itens << ItemBaixa{qi.texto(QStringLiteral("CODPRODUTO")), qi.texto(QStringLiteral("PRODUTO")),
                             qi.texto(QStringLiteral("UNIDADE")),      qi.real(QStringLiteral("QTDE")),
                             qi.moeda(QStringLiteral("UNITARIO")),     qi.moeda(QStringLiteral("DESCONTO")),
                             qi.moeda(QStringLiteral("ACRESCIMO")),    qi.moeda(QStringLiteral("TOTAL")),
                             qi.texto(QStringLiteral("CODORCAMENTO"))};
    return b;
}

// Only a code is drawn and nothing is written to c000096: the row first appears when gravarBaixa
// runs.
BaixaEstoque novaBaixa(db::Conexao& econexao2) {
    BaixaEstoque b;
    b.CODIGO = core::codifica(econexao2, QStringLiteral("000096"));
    b.TIPO = 1;
    return b;
}

std::optional<QString> nomeCliente(db::Conexao& conexao, const QString& CODIGO) {
    return nome(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :C"), CODIGO);
}
std::optional<QString> nomeVendedor(db::Conexao& conexao, const QString& CODIGO) {
    return nome(conexao, QStringLiteral("select NOME from c000008 where CODIGO = :C"), CODIGO);
}
std::optional<QString> nomeFilial(db::Conexao& conexao, const QString& CODIGO) {
    return nome(conexao, QStringLiteral("select FILIAL from c000004 where CODIGO = :C"), CODIGO);
}

// Finds a product by what was typed or scanned and returns it as a line of quantity 1 at the sale
// price, total included. Blank text and an unknown code both give nullopt.
std::optional<ItemBaixa> itemBaixaPorCodigo(db::Conexao& conexao, const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The product code is tried first, in its six-position form, and the barcode only when that
    // finds nothing. A text matching one product's code and another's barcode therefore yields the
    // first.
    for (const auto& [coluna, valor] : {std::pair{QStringLiteral("CODIGO"), core::zerarcodigo(t, 6)},
                                        std::pair{QStringLiteral("CODBARRA"), t}}) {
        // Only the column name goes in through arg, from the two constants above; the typed value
        // is bound as a parameter.
        db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, PRODUTO, UNIDADE, PRECOVENDA from c000025 "
                                               "where %1 = :V order by CODIGO").arg(coluna));
        q.param(QStringLiteral("V"), valor);
        if (q.proxima()) {
            ItemBaixa i{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                        q.texto(QStringLiteral("UNIDADE")), 1, q.moeda(QStringLiteral("PRECOVENDA")), {}, {}, {}, {}};
            calcularItemBaixa(i);
            return i;
        }
    }
    return std::nullopt;
}

// Unlike the search by code this one always returns a line: the first product by name starting
// with the text, or else a free line carrying the text itself.
ItemBaixa itemBaixaPorNome(db::Conexao& conexao, const QString& texto) {
    const QString t = texto.trimmed();
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, PRODUTO, UNIDADE, PRECOVENDA from c000025 "
                                           "where upper(PRODUTO) starting with :T order by upper(PRODUTO)"));
    // Both sides are upper-cased, so the search ignores case.
    q.param(QStringLiteral("T"), t.toUpper());
    ItemBaixa i;
    // The empty test must come first: every name starts with an empty text, so the query would
    // return the first product of the table.
    if (!t.isEmpty() && q.proxima()) {
        i = ItemBaixa{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("PRODUTO")),
                      q.texto(QStringLiteral("UNIDADE")), 1, q.moeda(QStringLiteral("PRECOVENDA")), {}, {}, {}, {}};
    } else {
        // The free line shares one fixed code and keeps at most 60 characters of the text as its
        // description; its price is left for the user to fill.
        i.CODPRODUTO = QStringLiteral("999999");
        i.PRODUTO = t.left(60);
        i.UNIDADE = QStringLiteral("UN");
        i.QTDE = 1;
    }
    calcularItemBaixa(i);
    return i;
}

// Three units at 10.00 with 2.00 off and 1.00 added make 30.00 - 2.00 + 1.00 = 29.00. The discount
// applies to the whole line, not to each unit. Run it whenever one of the four inputs changes,
// because the document's subtotal is built from TOTAL.
void calcularItemBaixa(ItemBaixa& item) { item.TOTAL = item.UNITARIO * item.QTDE - item.DESCONTO + item.ACRESCIMO; }

// Puts a line into the document in memory only; gravarBaixa stores it. An index inside the list
// replaces that line, any other index, such as -1, appends. item.TOTAL must already be calculated.
void postarItemBaixa(BaixaEstoque& b, int indice, ItemBaixa item, core::Moeda totalAnterior) {
    if (b.FINALIZADO == 2)
        throw core::Erro(kBaixaFinalizada);
    item.CODORCAMENTO = b.CODIGO;
    // The subtotal moves by the difference instead of being summed again: at 100.00, a line going
    // from 30.00 to 45.00 gives 115.00. totalAnterior must therefore be the replaced line's old
    // total, and zero for a new line, or the subtotal drifts from the lines.
    b.SUBTOTAL = b.SUBTOTAL + item.TOTAL - totalAnterior;
    totalizar(b);
    if (indice >= 0 && indice < b.itens.size())
        b.itens[indice] = item;
    else
        b.itens << item;
}

// Removes a line in memory and takes its total off the document. An index outside the list changes
// nothing, but a finalised document is refused before the index is looked at.
void excluirItemBaixa(BaixaEstoque& b, int indice) {
    if (b.FINALIZADO == 2)
        throw core::Erro(kBaixaFinalizada);
    if (indice < 0 || indice >= b.itens.size())
        return;
    // Has to run before removeAt, while the index still points at the line being removed.
    b.SUBTOTAL = b.SUBTOTAL - b.itens.at(indice).TOTAL;
    totalizar(b);
    b.itens.removeAt(indice);
}

// Saves header and lines and, when finalising, writes one stock movement per line. `novo` only
// picks the wording of the log, since the same statement inserts or updates. Finalising is one way
// here: a document stored with FINALIZADO 2 is refused from then on.
void gravarBaixa(const ConexoesProduto& c, BaixaEstoque& b, bool novo, bool finalizar) {
    // the movements' codes are drawn before the posting, which may run again
    const QStringList codigos =
        finalizar ? core::codificaBloco(c.econexao2, QStringLiteral("000032"), int(b.itens.size())) : QStringList();
    // The block reads `b` and the codes without changing them, so a repeated run writes the same
    // document with the same movement codes.
    core::postar(c.Conexao, [&] {
        {
            // another workstation may have finalised it since it was read
            db::Consulta q(c.Conexao, QStringLiteral("select FINALIZADO from c000096 where CODIGO = :C with lock"));
            // The lock holds the row until the transaction ends, so two workstations cannot both
            // pass the test and finalise the document twice. A new document has no row yet and
            // goes straight on.
            q.param(QStringLiteral("C"), b.CODIGO);
            if (q.proxima() && q.inteiro(QStringLiteral("FINALIZADO")) == 2)
                throw core::Erro(kBaixaFinalizada);
        }
        db::Consulta d(c.Conexao, QStringLiteral("update or insert into c000096 (CODIGO, DATA, CODCLIENTE, CODVENDEDOR, "
                                                 "SUBTOTAL, DESCONTO, ACRESCIMO, TOTAL, OBS1, OBS2, OBS3, OBS4, TIPO, "
                                                 "FINALIZADO, CODFILIAL) values (:CODIGO, :DATA, :CODCLIENTE, "
                                                 ":CODVENDEDOR, :SUBTOTAL, :DESCONTO, :ACRESCIMO, :TOTAL, :OBS1, :OBS2, "
                                                 ":OBS3, :OBS4, :TIPO, :FINALIZADO, :CODFILIAL) matching (CODIGO)"));
        d.param(QStringLiteral("CODIGO"), b.CODIGO)
            .param(QStringLiteral("DATA"), b.DATA.isValid() ? QVariant(b.DATA) : QVariant())
            .param(QStringLiteral("CODCLIENTE"), b.CODCLIENTE)
            .param(QStringLiteral("CODVENDEDOR"), b.CODVENDEDOR)
            .param(QStringLiteral("SUBTOTAL"), dinheiro(b.SUBTOTAL))
            .param(QStringLiteral("DESCONTO"), dinheiro(b.DESCONTO))
            .param(QStringLiteral("ACRESCIMO"), dinheiro(b.ACRESCIMO))
            .param(QStringLiteral("TOTAL"), dinheiro(b.TOTAL))
            .param(QStringLiteral("TIPO"), b.TIPO)
            .param(QStringLiteral("FINALIZADO"), finalizar ? 2 : 1)
            .param(QStringLiteral("CODFILIAL"), b.CODFILIAL);
        // Fills the four OBS parameters left out of the chain above; the statement needs them
        // before it is executed.
        for (int i = 0; i < 4; ++i)
            d.param(QStringLiteral("OBS%1").arg(i + 1), b.OBS[size_t(i)]);
        d.executar();
        // The lines have no key to match old against new, so the stored set is replaced whole.
        // Doing it in the same posting keeps a failure from leaving the document without lines.
        db::Consulta(c.Conexao, QStringLiteral("delete from c000097 where CODORCAMENTO = :C"))
            .param(QStringLiteral("C"), b.CODIGO)
            .executar();
        db::Consulta qi(c.Conexao, QStringLiteral("insert into c000097 (CODPRODUTO, PRODUTO, UNIDADE, QTDE, UNITARIO, "
                                                  "DESCONTO, ACRESCIMO, TOTAL, CODORCAMENTO) values (:CODPRODUTO, "
                                                  ":PRODUTO, :UNIDADE, :QTDE, :UNITARIO, :DESCONTO, :ACRESCIMO, :TOTAL, "
                                                  ":CODORCAMENTO)"));
        // Insertion follows the list, which is the order lerBaixa and the print rely on. One
        // statement serves all lines, so every parameter is set again on each turn. The document's
        // code comes from the header, not from the line's own copy.
        for (const ItemBaixa& i : b.itens)
            qi.param(QStringLiteral("CODPRODUTO"), i.CODPRODUTO)
                .param(QStringLiteral("PRODUTO"), i.PRODUTO)
                .param(QStringLiteral("UNIDADE"), i.UNIDADE)
                .param(QStringLiteral("QTDE"), i.QTDE)
                .param(QStringLiteral("UNITARIO"), dinheiro(i.UNITARIO))
                .param(QStringLiteral("DESCONTO"), dinheiro(i.DESCONTO))
                .param(QStringLiteral("ACRESCIMO"), dinheiro(i.ACRESCIMO))
                .param(QStringLiteral("TOTAL"), dinheiro(i.TOTAL))
                .param(QStringLiteral("CODORCAMENTO"), b.CODIGO)
                .executar();
        // An open document keeps its header and lines but moves no stock.
        if (!finalizar)
            return;
        // Each row has a code of its own (the movements' key); the document
        // is in CODNOTA (code + "BE") and NUMERONOTA.
        for (int n = 0; n < b.itens.size(); ++n) {
            const ItemBaixa& i = b.itens.at(n);
            Movimento m;
            // Codes and lines pair by position: the block drawn above has the size of the same
            // list, so `b.itens` must not change in between.
            m.codigo = codigos.at(n);
            // For document "000123" the reference is "000123BE". excluirBaixa finds the movements
            // by this same text, so both must build it through referencia.
            m.codnota = referencia(b.CODIGO);
            // The line's number within the document, from 1 and padded to three digits: the first
            // is "001", the twelfth "012".
            m.serial = QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
            m.numeronota = b.CODIGO;
            m.codproduto = i.CODPRODUTO;
            m.qtde = i.QTDE;
            m.unitario = i.UNITARIO;
            m.total = i.TOTAL;
            m.unidade = i.UNIDADE;
            m.aliquota = 0;
            m.codcliente = b.CODCLIENTE;
            m.codvendedor = b.CODVENDEDOR;
            m.movimento = movimentoBaixa(b.TIPO);
            m.data = b.DATA;
            // Goes through the map of extra columns, beside the movement's named fields.
            m.outros[QStringLiteral("DESCONTO")] = dinheiro(i.DESCONTO);
            gravarMovimento(c.Conexao, c.econexao2, m);
        }
    });
    // Changed only once the posting has succeeded: after an exception the document in memory keeps
    // its earlier state and can be edited or saved again.
    b.FINALIZADO = finalizar ? 2 : 1;
    // Kept outside the posting, so a save that failed or was repeated adds no entry of its own.
    core::logUC(c.conn, c.idUC,
                (novo ? QStringLiteral("Incluiu Baixa Estoque - ") : QStringLiteral("Alterou Baixa Estoque - ")) + b.CODIGO,
                1);
}

// Deletes the document with its lines and movements in one posting, so none of the three is left
// behind without the others. An open document has no movements, and that first delete then simply
// matches nothing.
void excluirBaixa(const ConexoesProduto& c, const QString& CODIGO) {
    core::postar(c.Conexao, [&] {
        db::Consulta(c.Conexao, QStringLiteral("delete from c000032 where CODNOTA = :R"))
            .param(QStringLiteral("R"), referencia(CODIGO))
            .executar();
        // The lines go before the header they refer to.
        for (const char* sql : {"delete from c000097 where CODORCAMENTO = :C", "delete from c000096 where CODIGO = :C"})
            db::Consulta(c.Conexao, QString::fromLatin1(sql)).param(QStringLiteral("C"), CODIGO).executar();
    });
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu Baixa Estoque - ") + CODIGO, 3);
}

// Finds documents by number or by client, always on an exact match. A number gives at most the
// documents with that code, a client code all of that client's, in code order.
QList<LinhaBuscaBaixa> localizarBaixas(db::Conexao& conexao, bool porNumero, const QString& valor) {
    db::Consulta q(conexao, QStringLiteral("select b.CODIGO, b.DATA, c.NOME from c000096 b left join c000007 c on "
                                           "c.CODIGO = b.CODCLIENTE where %1 = :V order by b.CODIGO")
                                .arg(porNumero ? QStringLiteral("upper(b.CODIGO)") : QStringLiteral("b.CODCLIENTE")));
    // A number is trimmed, brought to six positions and upper-cased to meet upper(b.CODIGO); a
    // client code is compared exactly as passed, so the caller must give it in its stored form.
    q.param(QStringLiteral("V"), porNumero ? core::zerarcodigo(valor.trimmed(), 6).toUpper() : valor);
    QList<LinhaBuscaBaixa> r;
    while (q.proxima())
        r << LinhaBuscaBaixa{q.texto(QStringLiteral("CODIGO")),
                             q.ehNulo(QStringLiteral("DATA")) ? QDateTime() : q.dataHora(QStringLiteral("DATA")),
                             q.texto(QStringLiteral("NOME"))};
    return r;
}

// Gathers everything the report needs: the template's path, the datasets under the names the
// template looks up, and the number masks. It reads the stored document, so unsaved changes do not
// reach the paper.
ImpressaoBaixa prepararImpressaoBaixa(db::Conexao& conexao, db::Conexao& ConexaoLocal, const QString& CODIGO,
                                      const QString& mascaraValor, const QString& mascaraQtde) {
    const std::optional<BaixaEstoque> b = lerBaixa(conexao, CODIGO);
    if (!b)
        throw core::Erro(QStringLiteral("Nenhum registro foi selecionado!"));
    core::LinhaRelatorio linha;
    // Up to 28 lines give "1", 29 or more give "2".
    linha.LINHA[7] = b->itens.size() < 29 ? QStringLiteral("1") : QStringLiteral("2");
    // Written before datasetRelatorio is built from the same local connection further down; in the
    // other order the report would miss this value.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);

    ImpressaoBaixa r;
    r.modelo = b->TIPO == kTransferenciaFilial ? QStringLiteral("rel\\f000069_FILIAL.fr3")
                                               : QStringLiteral("rel\\f000069_2.fr3");
    platform::Dados& d = r.dados;
    // Runs a query with a single :C parameter and adds its rows under the given name. Each name
    // and column below is part of the contract with the templates.
    const auto dataset = [&](const QString& nomeDataset, const QString& sql, const QString& valor) {
        db::Consulta q(conexao, sql);
        q.param(QStringLiteral("C"), valor);
        d.definir(core::datasetDeConsulta(nomeDataset, q));
    };
    dataset(QStringLiteral("fsorcamento"),
            QStringLiteral("select b.CODIGO, b.DATA, b.CODCLIENTE, b.CODVENDEDOR, b.SUBTOTAL, b.DESCONTO, b.ACRESCIMO, "
                           "b.TOTAL, b.OBS1, b.OBS2, b.OBS3, b.OBS4, b.TIPO, b.FINALIZADO, b.CODFILIAL, c.NOME as "
                           "CLIENTE, v.NOME as VENDEDOR, f.FILIAL from c000096 b left join c000007 c on c.CODIGO = "
                           "b.CODCLIENTE left join c000008 v on v.CODIGO = b.CODVENDEDOR left join c000004 f on "
                           "f.CODIGO = b.CODFILIAL where b.CODIGO = :C"),
            CODIGO);
    {
        // the type's name as the list shows it
        platform::Dataset doc = *d.achar(QStringLiteral("fsorcamento"));
        // `doc` is a copy, so the extra column reaches the report only through the definir that
        // follows. The field name and one value per row must be added together, or rows and
        // columns fall out of step. TIPO 2 takes entry 1 of the list; a type outside it gives an
        // empty name instead of an error.
        doc.campos << QStringLiteral("TIPO_NOME");
        for (auto& l : doc.linhas)
            l << tiposBaixa().value(b->TIPO - 1);
        d.definir(doc);
    }
    // Ordered like lerBaixa, so the paper lists the lines as the screen does.
    dataset(QStringLiteral("fsitembaixa_produtos"),
            QStringLiteral("select CODPRODUTO, PRODUTO, UNIDADE, QTDE, UNITARIO, DESCONTO, ACRESCIMO, TOTAL, "
                           "CODORCAMENTO from c000097 where CODORCAMENTO = :C order by RDB$DB_KEY"),
            CODIGO);
    dataset(QStringLiteral("fsorcamento_cliente"),
            QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CEP, COMPLEMENTO, TELEFONE1, CELULAR, "
                           "EMAIL, RG, CPF from c000007 where CODIGO = :C"),
            b->CODCLIENTE);
    // The inner join leaves out products without a row in c000100, and free lines whose code is
    // not in c000025. A product used on two lines is not repeated for it, because the lines are
    // only tested with `in`.
    dataset(QStringLiteral("fsbaixa_produtos"),
            QStringLiteral("select p.CODIGO, p.PRODUTO, p.UNIDADE, p.PRECOVENDA, e.ESTOQUE_ATUAL from c000025 p "
                           "join c000100 e on e.CODPRODUTO = p.CODIGO where p.CODIGO in (select CODPRODUTO from "
                           "c000097 where CODORCAMENTO = :C) order by p.PRODUTO"),
            CODIGO);
    // The branch recorded on the document, which is empty when CODFILIAL matches no record.
    dataset(QStringLiteral("FSEMPRESA"),
            QStringLiteral("select CODIGO, FILIAL, FANTASIA, ENDERECO, ENDERECO_NUMERO, BAIRRO, CIDADE, UF, CEP, "
                           "TELEFONE, CNPJ, IE from c000004 where CODIGO = :C"),
            b->CODFILIAL);
    d.definir(core::datasetEmitente(conexao));
    d.definir(core::datasetRelatorio(ConexaoLocal));
    core::definirMascaras(d, mascaraValor, mascaraQtde);
    return r;
}

}  // namespace produtos
