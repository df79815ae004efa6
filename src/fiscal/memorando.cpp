/*
 * Stores and reads export memorandums: a header row in c000094 and the sender's invoices it covers
 * in c000095, tied by the memorandum number. Reads of the header go through one shared select and
 * one row reader, while the writer builds its insert or update from the column list, so that list,
 * the value list and the reader must stay in step. Other lookups fetch the export invoice, its
 * products and the sender's incoming invoices from the invoice tables. Saving copies the carrier's
 * details, takes a number when the memorandum is new and replaces its whole list of invoices, all
 * in one posting that is tried again if the number was already taken.
 */
#include "fiscal/memorando.h"

#include "cadastros/transportador.h"
#include "core/codigos.h"
#include "core/erro.h"
#include "core/postagem.h"
#include "core/relatorios.h"

namespace fiscal {

namespace {

// c000094 in its column order; the writer binds them by position.
const char* const kColunas[] = {
    "CODIGO", "DATA", "MEMORANDO", "NOTAFISCAL", "NOTAFISCAL_MODELO", "NOTAFISCAL_SERIE", "NOTAFISCAL_DATA",
    "DESPACHO", "DESPACHO_DATA", "REGISTRO", "REGISTRO_DATA", "CONHECIMENTO_EMBARQUE",
    "CONHECIMENTO_EMBARQUE_DATA", "ESTADO_FABRICANTE", "PAIS_DESTINO", "CODFORNECEDOR", "CONHECIMENTO",
    "CONHECIMENTO_MODELO", "CONHECIMENTO_SERIE", "CONHECIMENTO_DATA", "TRANSPORTADOR_CODIGO", "TRANSPORTADOR_NOME",
    "TRANSPORTADOR_ENDERECO", "TRANSPORTADOR_BAIRRO", "TRANSPORTADOR_CIDADE", "TRANSPORTADOR_UF",
    "TRANSPORTADOR_PAIS", "TRANSPORTADOR_CNPJCPF", "TRANSPORTADOR_INSCRG", "SITUACAO"};

// An invalid QDate means the date was not filled in. It becomes an empty QVariant, so no invalid
// date is handed to the database.
QVariant data(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// Every field of the row, in kColunas order.
std::vector<QVariant> valores(const Memorando& m) {
    // The position is the only link between a value and its column: entry k is bound to the
    // parameter named after kColunas[k]. A field added in one list but not at the same place in
    // the other would shift the values after it into the wrong columns.
    return {m.CODIGO, data(m.DATA), m.MEMORANDO, m.NOTAFISCAL, m.NOTAFISCAL_MODELO, m.NOTAFISCAL_SERIE,
            data(m.NOTAFISCAL_DATA), m.DESPACHO, data(m.DESPACHO_DATA), m.REGISTRO, data(m.REGISTRO_DATA),
            m.CONHECIMENTO_EMBARQUE, data(m.CONHECIMENTO_EMBARQUE_DATA), m.ESTADO_FABRICANTE, m.PAIS_DESTINO,
            m.CODFORNECEDOR, m.CONHECIMENTO, m.CONHECIMENTO_MODELO, m.CONHECIMENTO_SERIE, data(m.CONHECIMENTO_DATA),
            m.TRANSPORTADOR_CODIGO, m.TRANSPORTADOR_NOME, m.TRANSPORTADOR_ENDERECO, m.TRANSPORTADOR_BAIRRO,
            m.TRANSPORTADOR_CIDADE, m.TRANSPORTADOR_UF, m.TRANSPORTADOR_PAIS, m.TRANSPORTADOR_CNPJCPF,
            m.TRANSPORTADOR_INSCRG, m.SITUACAO};
}

// The shared select, up to the join; it ends in a space so that callers can append their where
// clause. The left join keeps a memorandum whose sender is no longer registered, with an empty
// CLIENTE.
QString selecao() {
    QStringList c;
    for (const char* n : kColunas)
        c << QStringLiteral("m.") + QLatin1String(n);
    return QStringLiteral("select %1, c.NOME as CLIENTE from c000094 m left join c000007 c on c.CODIGO = m.CODFORNECEDOR ")
        .arg(c.join(QStringLiteral(", ")));
}

// Reads by column name, so the order of the select does not matter here. The name in cliente comes
// from the join with c000007 and is not a column of c000094, which is why valores leaves it out.
Memorando lerLinha(const db::Consulta& q) {
    auto t = [&](const char* c) { return q.texto(QLatin1String(c)); };
    auto d = [&](const char* c) { return q.data(QLatin1String(c)); };
    Memorando m;
    m.CODIGO = t("CODIGO");
    m.DATA = d("DATA");
    m.MEMORANDO = t("MEMORANDO");
    m.NOTAFISCAL = t("NOTAFISCAL");
    m.NOTAFISCAL_MODELO = t("NOTAFISCAL_MODELO");
    m.NOTAFISCAL_SERIE = t("NOTAFISCAL_SERIE");
    m.NOTAFISCAL_DATA = d("NOTAFISCAL_DATA");
    m.DESPACHO = t("DESPACHO");
    m.DESPACHO_DATA = d("DESPACHO_DATA");
    m.REGISTRO = t("REGISTRO");
    m.REGISTRO_DATA = d("REGISTRO_DATA");
    m.CONHECIMENTO_EMBARQUE = t("CONHECIMENTO_EMBARQUE");
    m.CONHECIMENTO_EMBARQUE_DATA = d("CONHECIMENTO_EMBARQUE_DATA");
    m.ESTADO_FABRICANTE = t("ESTADO_FABRICANTE");
    m.PAIS_DESTINO = t("PAIS_DESTINO");
    m.CODFORNECEDOR = t("CODFORNECEDOR");
    m.CONHECIMENTO = t("CONHECIMENTO");
    m.CONHECIMENTO_MODELO = t("CONHECIMENTO_MODELO");
    m.CONHECIMENTO_SERIE = t("CONHECIMENTO_SERIE");
    m.CONHECIMENTO_DATA = d("CONHECIMENTO_DATA");
    m.TRANSPORTADOR_CODIGO = t("TRANSPORTADOR_CODIGO");
    m.TRANSPORTADOR_NOME = t("TRANSPORTADOR_NOME");
    m.TRANSPORTADOR_ENDERECO = t("TRANSPORTADOR_ENDERECO");
    m.TRANSPORTADOR_BAIRRO = t("TRANSPORTADOR_BAIRRO");
    m.TRANSPORTADOR_CIDADE = t("TRANSPORTADOR_CIDADE");
    m.TRANSPORTADOR_UF = t("TRANSPORTADOR_UF");
    m.TRANSPORTADOR_PAIS = t("TRANSPORTADOR_PAIS");
    m.TRANSPORTADOR_CNPJCPF = t("TRANSPORTADOR_CNPJCPF");
    m.TRANSPORTADOR_INSCRG = t("TRANSPORTADOR_INSCRG");
    m.SITUACAO = t("SITUACAO");
    m.cliente = t("CLIENTE");
    return m;
}

// Typed invoice numbers are trimmed and brought to the six-position form before they are compared
// with NUMERO.
QString seis(const QString& numero) { return core::zerarcodigo(numero.trimmed(), 6); }

// The carrier's registration is wider than the memorandum's columns: a long
// address is cut rather than refusing the whole save.
void copiarTransportador(db::Conexao& conexao, Memorando& m) {
    // Runs on each save, so the stored details follow the carrier's registration at that moment.
    // With no carrier found these fields are emptied rather than keeping those of an earlier
    // choice. The name is not touched here: it stays as the caller gave it, cut by
    // gravarMemorando.
    const auto t = cadastros::lerTransportador(conexao, m.TRANSPORTADOR_CODIGO);
    m.TRANSPORTADOR_ENDERECO = t ? t->ENDERECO.left(50) : QString();
    m.TRANSPORTADOR_BAIRRO = t ? t->BAIRRO.left(20) : QString();
    m.TRANSPORTADOR_CIDADE = t ? t->CIDADE.left(30) : QString();
    m.TRANSPORTADOR_UF = t ? t->UF.left(2) : QString();
    m.TRANSPORTADOR_CNPJCPF = t ? t->CPF.left(20) : QString();
    m.TRANSPORTADOR_INSCRG = t ? t->RG.left(20) : QString();
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList& paisesMemorando() {
    static const QStringList l{
        QStringLiteral("ALEMANHA"),       QStringLiteral("ARGENTINA"),    QStringLiteral("AUSTRÁLIA"),
        QStringLiteral("BRASIL"),         QStringLiteral("CANADÁ"),       QStringLiteral("CHILE"),
        QStringLiteral("CHINA"),          QStringLiteral("EGITO"),        QStringLiteral("ESPANHA"),
        QStringLiteral("ESTADOS UNIDOS"), QStringLiteral("FRANÇA"),       QStringLiteral("GRÉCIA"),
        QStringLiteral("ÍNDIA"),          QStringLiteral("ITÁLIA"),       QStringLiteral("JAPÃO"),
        QStringLiteral("MÉXICO"),         QStringLiteral("PARAGUAI"),     QStringLiteral("PORTUGAL"),
        QStringLiteral("REINO UNIDO"),    QStringLiteral("RÚSSIA"),       QStringLiteral("HOLANDA"),
        QStringLiteral("DINAMARCA"),      QStringLiteral("BÉLGICA"),      QStringLiteral("SUÉCIA"),
        QStringLiteral("ÁUSTRIA"),        QStringLiteral("SUIÇA"),        QStringLiteral("FINLÂNDIA"),
        QStringLiteral("NORUEGA"),        QStringLiteral("CUBA"),         QStringLiteral("VENEZUELA"),
        QStringLiteral("ÁFRICA DO SUL"),  QStringLiteral("URUGUAI"),      QStringLiteral("IRLANDA"),
        QStringLiteral("TURQUIA"),        QStringLiteral("PERU"),         QStringLiteral("COLÔMBIA"),
        QStringLiteral("EQUADOR"),        QStringLiteral("CORÉIA DO SUL")};
    return l;
}

// Lists by date, both ends included. A number narrows the period rather than replacing it: a
// memorandum dated outside it is not found even when its number matches.
std::vector<Memorando> listarMemorandos(db::Conexao& conexao, const QDate& de, const QDate& ate,
                                        const QString& memorando) {
    // Blank and "000000" both stand for no number, and the filter is left out. The same flag
    // decides whether :memorando is in the statement and whether it is bound.
    const bool um = !memorando.trimmed().isEmpty() && memorando.trimmed() != QLatin1String("000000");
    db::Consulta q(conexao, selecao() + QStringLiteral("where m.DATA between :de and :ate ") +
                                (um ? QStringLiteral("and m.MEMORANDO = :memorando ") : QString()) +
                                QStringLiteral("order by m.DATA, m.CODIGO"));
    q.param(QStringLiteral("de"), data(de)).param(QStringLiteral("ate"), data(ate));
    if (um)
        q.param(QStringLiteral("memorando"), memorando.trimmed());
    std::vector<Memorando> r;
    while (q.proxima())
        r.push_back(lerLinha(q));
    return r;
}

std::optional<Memorando> lerMemorando(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, selecao() + QStringLiteral("where m.CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), CODIGO);
    if (!q.proxima())
        return std::nullopt;
    return lerLinha(q);
}

// Uses the same select as lerMemorando, so the report sees the table's column names plus CLIENTE.
platform::Dataset datasetMemorando(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, selecao() + QStringLiteral("where m.CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), CODIGO);
    return core::datasetDeConsulta(QStringLiteral("fsmemorando"), q);
}

// The largest stored code plus one. On an empty table max still returns one row, holding null,
// which converts to 0 and gives number 1. Nothing is reserved: two workstations can get the same
// number until one of them stores it, which gravarMemorando handles by trying again.
QString proximoMemorando(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select max(CODIGO) from c000094"));
    q.proxima();
    return core::zerarcodigo(QString::number(q.valor(0).toString().trimmed().toLongLong() + 1), 6);
}

// The same number may exist on both an outgoing and an incoming invoice. The case expression sorts
// movement 'S' first, so an incoming one is returned only when there is no outgoing one; among
// equals the lowest CODIGO wins. The caller can tell which it got from the movement in the result.
std::optional<NotaExportacao> lerNotaExportacao(db::Conexao& conexao, const QString& numero) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, NUMERO, MODELO_NF, SERIE_NF, MOVIMENTO, DATA "
                                           "from c000061 where NUMERO = :numero "
                                           "order by case when MOVIMENTO = 'S' then 0 else 1 end, CODIGO"));
    q.param(QStringLiteral("numero"), seis(numero));
    if (!q.proxima())
        return std::nullopt;
    return NotaExportacao{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMERO")),
                          q.texto(QStringLiteral("MODELO_NF")), q.texto(QStringLiteral("SERIE_NF")),
                          q.texto(QStringLiteral("MOVIMENTO")), q.data(QStringLiteral("DATA"))};
}

// Items in invoice order. An item whose product is no longer registered still comes, with its
// quantity and values but an empty name and unit.
std::vector<ProdutoExportado> produtosDaNota(db::Conexao& conexao, const QString& codigoNota) {
    db::Consulta q(conexao, QStringLiteral("select i.CODNOTA, i.CODPRODUTO, i.QTDE, i.UNITARIO, i.TOTAL, p.PRODUTO, "
                                           "p.UNIDADE from c000062 i left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                           "where i.CODNOTA = :nota order by i.ITEM, i.CODIGO"));
    q.param(QStringLiteral("nota"), codigoNota);
    std::vector<ProdutoExportado> r;
    while (q.proxima())
        r.push_back({q.real(QStringLiteral("QTDE")), q.texto(QStringLiteral("UNIDADE")),
                     q.texto(QStringLiteral("PRODUTO")), q.moeda(QStringLiteral("UNITARIO")),
                     q.moeda(QStringLiteral("TOTAL")), q.texto(QStringLiteral("CODNOTA")),
                     q.texto(QStringLiteral("CODPRODUTO"))});
    return r;
}

// Finds an incoming invoice by its number and sender together, since different senders can use the
// same number. The quantity is the sum over its items: items of 10 and 5 give 15. The inner join
// means an invoice without items is not found.
std::optional<NotaRemetente> lerNotaRemetente(db::Conexao& conexao, const QString& numero,
                                              const QString& codfornecedor) {
    db::Consulta q(conexao,
                   QStringLiteral("select first 1 n.CODIGO, n.NUMERO, n.DATA, n.MODELO_NF, n.CODCLIENTE, c.NOME, "
                                  "sum(i.QTDE) as QTDE from c000061 n join c000062 i on i.CODNOTA = n.CODIGO "
                                  "left join c000007 c on c.CODIGO = n.CODCLIENTE "
                                  "where n.NUMERO = :numero and n.MOVIMENTO = 'E' and n.CODCLIENTE = :cliente "
                                  "group by n.CODIGO, n.NUMERO, n.DATA, n.MODELO_NF, n.CODCLIENTE, c.NOME "
                                  "order by n.CODIGO"));
    q.param(QStringLiteral("numero"), seis(numero)).param(QStringLiteral("cliente"), codfornecedor);
    if (!q.proxima())
        return std::nullopt;
    NotaRemetente n;
    // The result carries the normalised number, which is the form later stored in c000095. The
    // query reads no unit, so unidade is left unset here.
    n.notafiscal = seis(numero);
    n.fornecedor = q.texto(QStringLiteral("NOME"));
    n.modelo = q.texto(QStringLiteral("MODELO_NF"));
    n.quantidade = q.real(QStringLiteral("QTDE"));
    n.data = q.data(QStringLiteral("DATA"));
    n.codfornecedor = codfornecedor;
    return n;
}

// c000095 keeps neither the sender's name nor its code, so both are filled from the memorandum,
// which must have been read with its cliente. The statement has no order by, so callers can't
// count on a sequence. The braces follow the field order of NotaRemetente.
std::vector<NotaRemetente> notasDoMemorando(db::Conexao& conexao, const Memorando& memorando) {
    db::Consulta q(conexao, QStringLiteral("select NOTAFISCAL, NF_DATA, NF_MODELO, NF_QUANTIDADE, NF_UNIDADE "
                                           "from c000095 where MEMORANDO = :memorando"));
    q.param(QStringLiteral("memorando"), memorando.MEMORANDO);
    std::vector<NotaRemetente> r;
    while (q.proxima())
        r.push_back({q.texto(QStringLiteral("NOTAFISCAL")), memorando.cliente, q.texto(QStringLiteral("NF_MODELO")),
                     q.real(QStringLiteral("NF_QUANTIDADE")), q.texto(QStringLiteral("NF_UNIDADE")),
                     q.data(QStringLiteral("NF_DATA")), memorando.CODFORNECEDOR});
    return r;
}

// None means that no such code is registered; a registered one without a name gives an empty text
// instead.
std::optional<QString> nomeRemetente(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("NOME"));
}

// Takes the memorandum by value because the number and the carrier's details are filled in along
// the way; the caller's object stays as it was and the stored code is the return value.
QString gravarMemorando(db::Conexao& conexao, Memorando m, const std::vector<NotaRemetente>& notas, bool novo) {
    m.TRANSPORTADOR_PAIS = QStringLiteral("BRASIL");
    m.TRANSPORTADOR_NOME = m.TRANSPORTADOR_NOME.left(50);
    if (!novo)
        m.MEMORANDO = m.CODIGO;  // the number is the code; an alteration keeps both
    // Three lists from the same columns: for DATA they get "DATA", ":data" and "DATA = :data". The
    // lower-case names are the ones the values are bound to further down.
    QStringList colunas, marcas, pares;
    for (const char* c : kColunas) {
        colunas << QLatin1String(c);
        marcas << QStringLiteral(":") + QString::fromLatin1(c).toLower();
        pares << QStringLiteral("%1 = :%2").arg(QLatin1String(c), QString::fromLatin1(c).toLower());
    }
    // pares.mid(1) drops CODIGO, the first column, so an alteration never rewrites the key. It
    // locates the row through :codigo_lido instead.
    const QString sql = novo ? QStringLiteral("insert into c000094 (%1) values (%2)")
                                   .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")))
                             : QStringLiteral("update c000094 set %1 where CODIGO = :codigo_lido")
                                   .arg(pares.mid(1).join(QStringLiteral(", ")));
    // Kept apart from m.CODIGO, which a new memorandum overwrites on each attempt.
    const QString codigoLido = m.CODIGO;
    // a code another workstation stored after our reading is refused by the
    // key; the posting then reads the largest again
    for (int tentativa = 0;; ++tentativa) {
        try {
            core::postar(conexao, [&] {
                copiarTransportador(conexao, m);
                if (novo) {
                    // Read inside the posting, so a further attempt sees the code that made the
                    // last one fail. The number has to be set before valores copies the fields.
                    m.CODIGO = proximoMemorando(conexao);
                    m.MEMORANDO = m.CODIGO;
                }
                db::Consulta q(conexao, sql);
                const std::vector<QVariant> v = valores(m);
                // An alteration starts at 1 because its statement has no :codigo parameter,
                // matching the mid(1) above.
                for (size_t k = novo ? 0 : 1; k < v.size(); ++k)
                    q.param(QString::fromLatin1(kColunas[k]).toLower(), v[k]);
                if (!novo)
                    q.param(QStringLiteral("codigo_lido"), codigoLido);
                // An update that touches no row means the memorandum was deleted in the meantime.
                // Throwing here leaves the posting before any invoice is written for a header that
                // is gone.
                if (q.executar() == 0)
                    throw core::Erro(QStringLiteral("O memorando %1 não existe mais.").arg(codigoLido));
                // The list received replaces the stored one: rows are deleted and inserted again
                // rather than compared. An empty list therefore leaves the memorandum without
                // invoices.
                db::Consulta apagar(conexao, QStringLiteral("delete from c000095 where MEMORANDO = :memorando"));
                apagar.param(QStringLiteral("memorando"), m.MEMORANDO).executar();
                // Prepared once and run for each invoice. The parameters are bound by position, so
                // the calls below must follow the order of the values list.
                db::Consulta& ins = conexao.preparada(QStringLiteral(
                    "insert into c000095 (MEMORANDO, NOTAFISCAL, NF_DATA, NF_MODELO, NF_QUANTIDADE, NF_UNIDADE) "
                    "values (:memorando, :notafiscal, :data, :modelo, :quantidade, :unidade)"));
                for (const NotaRemetente& n : notas) {
                    ins.param(0, m.MEMORANDO)
                        .param(1, n.notafiscal)
                        .param(2, data(n.data))
                        .param(3, n.modelo)
                        .param(4, n.quantidade)
                        .param(5, n.unidade);
                    ins.executar();
                }
            });
            return m.CODIGO;
        } catch (const db::Erro& e) {
            // Only a new memorandum refused for a duplicate key is worth another try, since only
            // then does the next attempt use another number. Attempts count from 0, so the 21st
            // failure is passed on to the caller, as is any other error.
            if (!novo || !e.ehChaveDuplicada() || tentativa >= 20)
                throw;
        }
    }
}

// Deletes the invoices and the header in one posting, the dependent rows first. They are found by
// MEMORANDO and the header by CODIGO, so both fields must be filled. A memorandum already gone is
// not reported as an error, because the row counts are not checked.
void excluirMemorando(db::Conexao& conexao, const Memorando& memorando) {
    core::postar(conexao, [&] {
        db::Consulta a(conexao, QStringLiteral("delete from c000095 where MEMORANDO = :memorando"));
        a.param(QStringLiteral("memorando"), memorando.MEMORANDO).executar();
        db::Consulta b(conexao, QStringLiteral("delete from c000094 where CODIGO = :codigo"));
        b.param(QStringLiteral("codigo"), memorando.CODIGO).executar();
    });
}

}  // namespace fiscal
