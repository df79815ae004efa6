/*
 * Backs the product screens with lookups, list texts and two saves. The movement lists turn kinds
 * into entries that start with their number, and that number is read back to filter the query on
 * c000032. The code checks choose a statement by field and only test whether a row exists. The
 * simplified save validates and completes the caller's product map, builds its SQL from the map's
 * keys, then writes the product and its extra barcodes in one posting and logs afterwards. The
 * photo is written apart from that save.
 */
#include "produtos/ficha_produto.h"

#include "core/codigos.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "produtos/movimento_estoque.h"

#include <QRegularExpression>

namespace produtos {

namespace {

// This entry must not begin with a digit: movimentoDaOpcao takes a leading number as a kind, and
// its absence is what means the whole direction.
QString tudo(bool saidas) {
    return saidas ? QStringLiteral("** TODAS AS SAÍDAS **") : QStringLiteral("** TODAS AS ENTRADAS **");
}

// The short names the kind lists have always offered.
QString rotuloOpcao(int movimento) {
    switch (movimento) {
    case 7: return QStringLiteral("DEVOL.DE VENDA");
    case 3: return QStringLiteral("DEVOL.DE COMPRA");
    case 4: return QStringLiteral("SAÍDA");
    case 99: return QStringLiteral("SAIDA SEM BAIXAR ESTOQUE");
    // Keeps what stands before the first slash, so kind 17, "INSTALAÇÃO/TRANSFÊNCIA", is offered
    // as "INSTALAÇÃO". A name without a slash is kept whole.
    default: return descricaoMovimentoFicha(movimento, true).section(QLatin1Char('/'), 0, 0);
    }
}

// Every statement ends in its where clause with the code bound as :C, because codigoCadastrado may
// append a further condition to it. The NCM table is searched by its NCM column, the others by
// CODIGO.
QString tabelaDe(CampoCodigo campo) {
    switch (campo) {
    case CampoCodigo::Grupo: return QStringLiteral("select 1 from c000017 where CODIGO = :C");
    case CampoCodigo::Subgrupo: return QStringLiteral("select 1 from c000018 where CODIGO = :C");
    case CampoCodigo::Fornecedor: return QStringLiteral("select 1 from c000009 where CODIGO = :C");
    case CampoCodigo::Marca: return QStringLiteral("select 1 from c000019 where CODIGO = :C");
    case CampoCodigo::Ncm: return QStringLiteral("select 1 from NCM where NCM = :C");
    case CampoCodigo::Csosn: return QStringLiteral("select 1 from CSOSN where CODIGO = :C");
    }
    return {};
}

// Text made only of spaces counts as blank, but a numeric 0 does not, since it converts to "0".
bool vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

// Column names cannot be bound as parameters, so the keys of the product map end up in the SQL
// text itself. This check confines them to capitals, digits and underscores, starting with a
// letter: "PRECOVENDA" passes, "preco venda" throws.
void conferirColunaProduto(const QString& coluna) {
    static const QRegularExpression nome(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    if (!nome.match(coluna).hasMatch())
        throw core::Erro(QStringLiteral("Coluna inválida no cadastro de produtos: %1").arg(coluna));
}

}  // namespace

// The direction changes the text for kinds 22, 24 and 99 only. Every other kind reads the same in
// both lists.
QString descricaoMovimentoFicha(int movimento, bool saida) {
    switch (movimento) {
    case 17: return QStringLiteral("INSTALAÇÃO/TRANSFÊNCIA");
    case 22: return saida ? QString() : QStringLiteral("DEVOLUCAO P/ FORNECEDOR");
    case 24: return saida ? QString() : QStringLiteral("GARANTIA P/ FORNECEDOR");
    case 99: return saida ? QStringLiteral("SEM BAIXA DE ESTOQUE") : QStringLiteral("SAÍDA SEM BAIXAR ESTOQUE");
    default: return nomeMovimento(movimento);
    }
}

// Each entry after the first has to start with its kind's number, whichever separator follows,
// because movimentoDaOpcao recovers the kind from those digits.
QStringList opcoesMovimentos(bool saidas) {
    QStringList r{tudo(saidas)};
    // kinds below 10 read "n - NAME", the others "nn-NAME", as the lists always had them
    for (int m : saidas ? movimentosSaida() : movimentosEntrada())
        r << (m < 10 ? QStringLiteral("%1 - %2") : QStringLiteral("%1-%2")).arg(m).arg(rotuloOpcao(m));
    return r;
}

// "7 - DEVOL.DE VENDA" gives 7 and "17-INSTALAÇÃO" gives 17. Only the leading digits count, so the
// label can change without affecting the filter.
std::optional<int> movimentoDaOpcao(const QString& opcao) {
    static const QRegularExpression numero(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch m = numero.match(opcao);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

// A chosen kind is used as given, without checking that it belongs to the direction. The direction
// flag still decides the descriptions and which names are shown. The supplier is looked up by
// CODFORNECEDOR, or by CODCLIENTE when that is null or empty.
ListaMovimentos listarMovimentos(db::Conexao& conexao, const FiltroMovimentos& f) {
    QStringList tipos;
    if (f.movimento)
        tipos << QString::number(*f.movimento);
    else
        for (int m : f.saidas ? movimentosSaida() : movimentosEntrada())
            tipos << QString::number(m);
    // the kinds are numbers of the kind table, never typed text
    db::Consulta q(conexao,
                   QStringLiteral("select m.MOVIMENTO, m.DATA, m.NUMERONOTA, m.QTDE, m.UNITARIO, m.TOTAL, m.CODNOTA, "
                                  "m.LOTE_FABRICACAO, f.NOME as FORNECEDOR, c.APELIDO, c.NOME as CLIENTE "
                                  "from c000032 m "
                                  "left join c000009 f on f.CODIGO = coalesce(nullif(m.CODFORNECEDOR, ''), m.CODCLIENTE) "
                                  "left join c000007 c on c.CODIGO = m.CODCLIENTE "
                                  "where m.CODPRODUTO = :P and m.DATA >= :DE and m.DATA < :ATE and m.MOVIMENTO in (%1) "
                                  "order by m.DATA, m.CODIGO")
                       .arg(tipos.join(QLatin1Char(','))));
    // The upper bound is midnight of the day after `ate` and is excluded by the query. For 1 to 31
    // March the range runs from 1 March 00:00 to before 1 April 00:00, so a movement at 18:30 on
    // the 31st is still listed.
    q.param(QStringLiteral("P"), f.codproduto)
        .param(QStringLiteral("DE"), QDateTime(f.de, QTime(0, 0)))
        .param(QStringLiteral("ATE"), QDateTime(f.ate.addDays(1), QTime(0, 0)));
    ListaMovimentos r;
    while (q.proxima()) {
        LinhaMovimento l;
        l.movimento = static_cast<int>(q.inteiro(QStringLiteral("MOVIMENTO")));
        l.descricao = descricaoMovimentoFicha(l.movimento, f.saidas);
        // On exits the supplier join can still hit a row, because it falls back on CODCLIENTE and
        // a client's code may equal some supplier's code. The name is therefore blanked rather
        // than shown.
        l.fornecedor = f.saidas ? QString() : q.texto(QStringLiteral("FORNECEDOR"));
        l.cliente = q.texto(f.saidas ? QStringLiteral("CLIENTE") : QStringLiteral("APELIDO"));
        l.data = q.dataHora(QStringLiteral("DATA"));
        l.numeronota = q.texto(QStringLiteral("NUMERONOTA"));
        l.qtde = q.real(QStringLiteral("QTDE"));
        l.unitario = q.moeda(QStringLiteral("UNITARIO"));
        l.total = q.moeda(QStringLiteral("TOTAL"));
        l.codnota = q.texto(QStringLiteral("CODNOTA"));
        l.lote = q.texto(QStringLiteral("LOTE_FABRICACAO"));
        // Quantities are added as stored, with no sign taken from the kind, so the total covers
        // exactly the rows listed.
        r.totalQtde += l.qtde;
        r.linhas << l;
    }
    return r;
}

// Compares the whole three-digit code after trimming: "060" gives F, "040" gives I, "041" gives N.
// Any code not named here, such as "000", "020" or a blank one, gives T.
QString situacaoTributaria(const QString& cst) {
    const QString c = cst.trimmed();
    if (c == QLatin1String("060") || c == QLatin1String("010") || c == QLatin1String("070"))
        return QStringLiteral("F");
    if (c == QLatin1String("040") || c == QLatin1String("030"))
        return QStringLiteral("I");
    if (c == QLatin1String("041") || c == QLatin1String("050") || c == QLatin1String("051") || c == QLatin1String("090"))
        return QStringLiteral("N");
    return QStringLiteral("T");
}

// codigoCadastrado compares the code exactly as it receives it, so padding to this width has to
// happen before that call.
int larguraCodigo(CampoCodigo campo) { return campo == CampoCodigo::Csosn ? 3 : 6; }

// Covers the same fields as tabelaDe. A new CampoCodigo value needs a case in both, or its check
// has neither a statement nor a message.
QString mensagemCodigoAusente(CampoCodigo campo) {
    switch (campo) {
    case CampoCodigo::Grupo: return QStringLiteral("Grupo não cadastrado!");
    case CampoCodigo::Subgrupo: return QStringLiteral("Subgrupo não cadastrado!");
    case CampoCodigo::Fornecedor: return QStringLiteral("Fornecedor não cadastrado!");
    case CampoCodigo::Marca: return QStringLiteral("Marca não cadastrada!");
    case CampoCodigo::Ncm: return QStringLiteral("NCM não encontrado!");
    case CampoCodigo::Csosn: return QStringLiteral("CSOSN não cadastrada!");
    }
    return {};
}

// One flag decides both the extra condition and the binding of :G, so the parameter is bound only
// when the statement contains it. Without a group, a subgroup of any group is accepted, and for
// the other fields `codgrupo` is ignored.
bool codigoCadastrado(db::Conexao& conexao, CampoCodigo campo, const QString& codigo, const QString& codgrupo) {
    const bool doGrupo = campo == CampoCodigo::Subgrupo && !codgrupo.isEmpty();
    db::Consulta q(conexao, tabelaDe(campo) + (doGrupo ? QStringLiteral(" and CODGRUPO = :G") : QString()));
    q.param(QStringLiteral("C"), codigo);
    if (doGrupo)
        q.param(QStringLiteral("G"), codgrupo);
    return q.proxima();
}

// nullopt means the NCM itself is not in the table. An NCM that is there always returns a value,
// even if its CEST has nothing in it. The code is compared as given, without the trimming that
// naturezaCfop and descricaoCst do.
std::optional<QString> cestDoNcm(db::Conexao& conexao, const QString& ncm) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CEST from NCM where NCM = :C"));
    q.param(QStringLiteral("C"), ncm);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("CEST"));
}

std::optional<QString> naturezaCfop(db::Conexao& conexao, const QString& cfop) {
    db::Consulta q(conexao, QStringLiteral("select NATUREZA from c000030 where CFOP = :C"));
    q.param(QStringLiteral("C"), cfop.trimmed());
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("NATUREZA"));
}

std::optional<QString> descricaoCst(db::Conexao& conexao, const QString& cst) {
    db::Consulta q(conexao, QStringLiteral("select SITUACAO from c000083 where CODIGO = :C"));
    q.param(QStringLiteral("C"), cst.trimmed());
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("SITUACAO"));
}

TotaisEstoque totalizarEstoque(db::Conexao& conexao) {
    // each product's figure to four decimals, then added as decimals
    db::Consulta q(conexao, QStringLiteral("select coalesce(sum(cast(s.ESTOQUE_ATUAL * p.PRECOCUSTO as numeric(18,4))), 0), "
                                           "coalesce(sum(cast(s.ESTOQUE_ATUAL * p.PRECOVENDA as numeric(18,4))), 0) "
                                           "from c000025 p join c000100 s on s.CODPRODUTO = p.CODIGO"));
    // The result needs no check because an aggregate without a group by always returns one row,
    // and the coalesce turns a sum over no products into 0. A product whose stock or price is null
    // adds nothing to the sum.
    q.proxima();
    return {core::Moeda::deDouble(q.valor(0).toDouble()), core::Moeda::deDouble(q.valor(1).toDouble())};
}

QStringList tiposSimplificados() {
    return {QStringLiteral("VENDA"), QStringLiteral("CONSUMO"), QStringLiteral("MATÉRIA-PRIMA"),
            QStringLiteral("IMOBILIZADO")};
}

// The order must match tiposSimplificados, since the index chosen in that list is the one
// translated here. Index 0 and anything outside 1 to 3 give "VENDA".
QString tipoGravado(int indice) {
    // the production screen knows a raw material by "Materia-Prima"
    switch (indice) {
    case 1: return QStringLiteral("CONSUMO");
    case 2: return QStringLiteral("Materia-Prima");
    case 3: return QStringLiteral("IMOBILIZADO");
    default: return QStringLiteral("VENDA");
    }
}

// Accepts the stored and the displayed spelling, so "Materia-Prima" and "MATÉRIA-PRIMA" both give
// 2. The comparison is case-sensitive, so "venda" gives -1, and passing that to tipoGravado yields
// "VENDA".
int indiceTipoSimplificado(const QString& gravado) {
    for (int i = 0; i < 4; ++i)
        if (gravado == tipoGravado(i) || gravado == tiposSimplificados().at(i))
            return i;
    return -1;
}

// Looks across the extra barcodes of all products, not just one, and does not consult the main
// CODBARRA in c000025. gravarProdutoSimplificado does not call it, so a caller that wants
// duplicates refused has to ask before saving.
bool codigoBarrasExtraExiste(db::Conexao& conexao, const QString& codbarra, const QString& exceto) {
    db::Consulta q(conexao, QStringLiteral("select first 1 1 from c000055 where CODBARRA = :B and CODIGO <> :E"));
    q.param(QStringLiteral("B"), codbarra.trimmed()).param(QStringLiteral("E"), exceto);
    return q.proxima();
}

QList<CodigoBarrasExtra> codigosBarrasExtras(db::Conexao& conexao, const QString& codproduto) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CODBARRA from c000055 where CODPRODUTO = :P order by CODBARRA"));
    q.param(QStringLiteral("P"), codproduto);
    QList<CodigoBarrasExtra> r;
    while (q.proxima())
        r << CodigoBarrasExtra{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODBARRA"))};
    return r;
}

// The caller's map is changed in place: the padded code, the barcode, the date and the ESTOQUE
// handling remain in `p` after the call, even when the posting fails. The first three checks throw
// before anything in it is touched.
void gravarProdutoSimplificado(const ConexoesProduto& c, Produto& p, const GravacaoSimplificada& o) {
    // A missing price, or text that is no number, converts to 0 and is refused here as well.
    if (p.value(QStringLiteral("PRECOVENDA")).toDouble() == 0)
        throw ErroProduto(QStringLiteral("Favor Informar O Preço de Venda!"), QStringLiteral("PRECOVENDA"));
    if (vazio(p.value(QStringLiteral("PRODUTO"))))
        throw ErroProduto(QStringLiteral("Favor informar o nome do produto!"), QStringLiteral("PRODUTO"));
    if (vazio(p.value(QStringLiteral("PISCOFINS"))))
        throw ErroProduto(QStringLiteral("Favor informar o PIS/COFINS do produto!"), QStringLiteral("PISCOFINS"));
    const QString codigo = core::zerarcodigo(p.value(QStringLiteral("CODIGO")).toString().trimmed(), 6);
    if (codigo.isEmpty())
        throw core::Erro(QStringLiteral("Nenhum registro foi selecionado!"));
    p[QStringLiteral("CODIGO")] = codigo;
    if (vazio(p.value(QStringLiteral("CODBARRA")))) {
        // the code without its leading zeros ("000123" gives "123")
        QString semZeros = codigo;
        while (semZeros.size() > 1 && semZeros.startsWith(QLatin1Char('0')))
            semZeros.remove(0, 1);
        p[QStringLiteral("CODBARRA")] = semZeros;
    }
    p[QStringLiteral("ULTIMA_ALTERACAO")] = QDateTime(o.hoje, QTime(0, 0));
    // The two flags are reset whatever the map brought, while a typed ESTOQUE is kept and only a
    // blank one becomes 0.
    if (o.novo) {
        p[QStringLiteral("USA_SERIAL")] = 0;
        p[QStringLiteral("USA_GRADE")] = 0;
        if (vazio(p.value(QStringLiteral("ESTOQUE"))))
            p[QStringLiteral("ESTOQUE")] = 0.0;
    } else {
        // Removing the key takes the column out of everything built from the map below: the update
        // and the comparison with the row as read. Stock that moved while the screen was open is
        // neither overwritten nor reported as a conflict.
        p.remove(QStringLiteral("ESTOQUE"));
    }
    // Columns and parameters grow in the same pass, so they line up. A map with CODIGO and PRODUTO
    // gives "(CODIGO,PRODUTO) values (:CODIGO,:PRODUTO)" for an insert and "set PRODUTO = :PRODUTO
    // where CODIGO = :CODIGO" for an update. CODIGO stays out of the set list because it only
    // selects the row.
    QStringList colunas, params, pares;
    for (auto it = p.cbegin(); it != p.cend(); ++it) {
        conferirColunaProduto(it.key());
        colunas << it.key();
        params << QLatin1Char(':') + it.key();
        if (it.key() != QLatin1String("CODIGO"))
            pares << it.key() + QStringLiteral(" = :") + it.key();
    }
    const QString sql = o.novo ? QStringLiteral("insert into c000025 (%1) values (%2)")
                                     .arg(colunas.join(QLatin1Char(',')), params.join(QLatin1Char(',')))
                               : QStringLiteral("update c000025 set %1 where CODIGO = :CODIGO").arg(pares.join(QLatin1Char(',')));
    // Everything in this lambda stands or falls together: an exception from any step undoes the
    // product row along with the barcode changes.
    core::postar(c.Conexao, [&] {
        // The comparison has to come before the update, otherwise it would meet the values this
        // save has just written. It runs inside the posting and covers the columns about to be
        // written.
        if (!o.novo)
            core::conferirLinhaLida(c.Conexao, QStringLiteral("c000025"), colunas,
                                    core::exigirLinhaLida(o.lido, QStringLiteral("c000025")));
        db::Consulta q(c.Conexao, sql);
        for (auto it = p.cbegin(); it != p.cend(); ++it)
            q.param(it.key(), it.value());
        // No affected row means that no product with this code is left to update. Throwing here
        // keeps the barcode steps below from writing rows for a product that is gone.
        if (q.executar() == 0)
            throw core::Erro(QStringLiteral("Este produto foi excluído em outro terminal."));
        // This leaves only the lambda, so the posting still completes and the log entry is still
        // made. An empty list is different from nullopt: it goes on and deletes every extra
        // barcode of the product.
        if (!o.extras)
            return;
        QStringList manter;
        for (const CodigoBarrasExtra& e : *o.extras)
            manter << e.codigo;
        {
            // The codes to delete are gathered first and deleted after the reading loop ends, so
            // rows are not removed from the table while the cursor is still walking it. With A, B
            // and C stored and A and C kept, only B goes.
            db::Consulta atuais(c.Conexao, QStringLiteral("select CODIGO from c000055 where CODPRODUTO = :P"));
            atuais.param(QStringLiteral("P"), codigo);
            QStringList sair;
            while (atuais.proxima())
                if (!manter.contains(atuais.texto(QStringLiteral("CODIGO"))))
                    sair << atuais.texto(QStringLiteral("CODIGO"));
            for (const QString& cod : sair) {
                db::Consulta d(c.Conexao, QStringLiteral("delete from c000055 where CODIGO = :C"));
                d.param(QStringLiteral("C"), cod).executar();
            }
        }
        // Rows are matched by CODIGO, so a kept barcode is rewritten in place and a new one
        // inserted by the same statement.
        for (const CodigoBarrasExtra& e : *o.extras) {
            db::Consulta u(c.Conexao, QStringLiteral("update or insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) "
                                                     "values (:C, :P, :B) matching (CODIGO)"));
            u.param(QStringLiteral("C"), e.codigo).param(QStringLiteral("P"), codigo).param(QStringLiteral("B"), e.codbarra);
            u.executar();
        }
    });
    const QString nome = p.value(QStringLiteral("PRODUTO")).toString();
    // Comes after the posting, so a save that failed has already thrown and leaves no entry saying
    // the product was added or changed.
    core::logUC(c.conn, c.idUC,
                (o.novo ? QStringLiteral("Incluiu Produto - ") : QStringLiteral("Alterou Produto - ")) + nome,
                o.novo ? 1 : 2);
}

void gravarFotoProduto(db::Conexao& conexao, const QString& codproduto, const QByteArray& foto) {
    core::postar(conexao, [&] {
        db::Consulta q(conexao, QStringLiteral("update c000025 set FOTO = :F where CODIGO = :C"));
        // An empty picture is bound as a null value, so removing a photo clears the column instead
        // of storing zero bytes.
        q.param(QStringLiteral("F"), foto.isEmpty() ? QVariant() : QVariant(foto)).param(QStringLiteral("C"), codproduto);
        // Without this test, a picture for a deleted product would vanish without any message,
        // since an update that matches no row is no database error.
        if (q.executar() == 0)
            throw core::Erro(QStringLiteral("Este produto foi excluído em outro terminal."));
    });
}

}  // namespace produtos
