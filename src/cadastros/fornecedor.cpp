// The supplier table c000009 and the purchase history the supplier screen reads.
#include "cadastros/fornecedor.h"

#include "cadastros/documento.h"
#include "cadastros/erro.h"
#include "cadastros/linha_tabela.h"
#include "core/agenda.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "core/logs.h"

namespace cadastros {

namespace {

using Col = linha::Coluna<Fornecedor>;
// Takes the column name from the member's own name, so a member of Fornecedor listed here must be
// spelled exactly like its column in c000009. The macro is undefined right after the list.
#define C(campo) Col{#campo, &Fornecedor::campo}
// The one list of columns behind the reads and the writes: lerFornecedor and the duplicate checks
// build their select from it and gravarFornecedor hands it to linha::gravar. A new column is added
// to Fornecedor and here, and the queries follow. It is built once, on first use.
const std::vector<Col>& colunas() {
    static const std::vector<Col> c{
        C(CODIGO), C(NOME), C(FANTASIA), C(TIPO), C(CNPJ), C(IE), C(IM), C(CNAE), C(ENDERECO), C(NUMERO),
        C(COMPLEMENTO), C(BAIRRO), C(CIDADE), C(UF), C(CEP), C(COD_MUNICIPIO_IBGE), C(IBGE), C(TELEFONE1),
        C(TELEFONE2), C(FAX), C(CONTATO1), C(CONTATO2), C(CELULAR1), C(CELULAR2), C(EMAIL), C(EMAIL2), C(HOMEPAGE),
        C(BANCO), C(AGENCIA), C(CONTA), C(OBS1), C(OBS2), C(OBS3), C(DATA), C(ASSISTENCIA_TECNICA), C(REP_NOME),
        C(REP_ENDERECO), C(REP_BAIRRO), C(REP_COMPLEMENTO), C(REP_CIDADE), C(REP_UF), C(REP_CEP), C(REP_TELEFONE),
        C(REP_TELEFONE1), C(REP_TELEFONE2), C(REP_TELEFONE3), C(REP_FAX), C(REP_CNPJ), C(REP_IE), C(REP_HOME_PAGE),
        C(REP_EMAIL)};
    return c;
}
#undef C

const QString kTabela = QStringLiteral("c000009");

// A text longer than its column matches no row; the engine would refuse it as a parameter.
constexpr int kLarguraCNPJ = 25;
// Measured in characters, unlike the CNPJ limit, which is compared with the QString size; see
// fornecedorComMesmoNome.
constexpr int kLarguraNOME = 100;
constexpr int kLarguraNUMERO = 10;

// Tells whether the table holds at least one row of the supplier; "first 1" lets the engine stop
// at the first match. A table name cannot be a bound parameter, so it is put into the SQL text and
// must be a constant of the code, as it is in excluirFornecedor.
bool existe(db::Conexao& conexao, const QString& tabela, const QString& CODFORNECEDOR) {
    db::Consulta q(conexao,
                   QStringLiteral("select first 1 1 from %1 where CODFORNECEDOR = :CODFORNECEDOR").arg(tabela));
    q.param(QStringLiteral("CODFORNECEDOR"), CODFORNECEDOR);
    return q.proxima();
}

// Runs a query that must call its result TOTAL and take a CODFORNECEDOR parameter. A sum without
// "group by" returns one row even when nothing matches, with TOTAL as NULL, so the empty Moeda
// covers just a query that yields no row.
core::Moeda soma(db::Conexao& conexao, const QString& sql, const QString& CODFORNECEDOR) {
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("CODFORNECEDOR"), CODFORNECEDOR);
    return q.proxima() ? q.moeda(QStringLiteral("TOTAL")) : core::Moeda();
}

}  // namespace

// The order is part of the contract: rotulosTipoFornecedor chooses its labels by position in this
// list, so an entry moved or inserted needs its case numbers changed too.
const QStringList& listaTipoFornecedor() {
    static const QStringList l{QStringLiteral("FÍSICA"), QStringLiteral("JURÍDICA"), QStringLiteral("PRODUTOR RURAL"),
                               QStringLiteral("OUTROS")};
    return l;
}

// The text must match an entry exactly, accents and case included. "JURÍDICA" is at index 1 and
// gets the company labels; a text not in the list gives -1 and ends in the default, which raises
// the error with TIPO as the field to focus.
RotulosFornecedor rotulosTipoFornecedor(const QString& tipo) {
    switch (listaTipoFornecedor().indexOf(tipo)) {
    case 0: return {QStringLiteral("Apelido:"), QStringLiteral("C.Identidade:"), QStringLiteral("CPF")};
    case 1: return {QStringLiteral("Fantasia:"), QStringLiteral("Insc.Est.:"), QStringLiteral("CNPJ:")};
    case 2: return {QStringLiteral("Nome:"), QStringLiteral("Insc.Est.:"), QStringLiteral("CPF:")};
    case 3: return {QStringLiteral("Nome:"), QStringLiteral("IE/RG:"), QStringLiteral("CPF/CNPJ::")};
    default:
        throw ErroCadastro(QStringLiteral("Favor escolher uma opção válida!"), QStringLiteral("Atenção"),
                           QStringLiteral("TIPO"));
    }
}

// Works from the stored number instead of the list text and never refuses: 2 gives the company
// labels and any other value the personal ones.
RotulosFornecedor rotulosFornecedorGravado(int TIPO) {
    if (TIPO == 2)
        return {QStringLiteral("FANTASIA:"), QStringLiteral("INSC.EST.:"), QStringLiteral("CNPJ:")};
    return {QStringLiteral("APELIDO:"), QStringLiteral("C.IDENTID.:"), QStringLiteral("CPF")};
}

// Looks up one supplier by its code; the result is empty when no row has it, which
// excluirFornecedor relies on to notice a supplier already gone.
std::optional<Fornecedor> lerFornecedor(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000009 where CODIGO = :CODIGO").arg(linha::lista(colunas())));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    return linha::primeiro(colunas(), q);
}

QStringList codigosFornecedores(db::Conexao& conexao) { return linha::codigos(conexao, kTabela); }

// Prepares a record in memory with a freshly drawn code. The supplier row itself is written later,
// when gravarFornecedor is called with novo set. TIPO starts at 2, the value for which
// documentoFornecedor expects a CNPJ, and DATA carries today's date at midnight.
Fornecedor novoFornecedor(db::Conexao& econexao2) {
    Fornecedor f;
    f.CODIGO = core::codifica(econexao2, QStringLiteral("000009"));
    f.TIPO = 2;
    f.ASSISTENCIA_TECNICA = 0;
    f.DATA = QDateTime(QDate::currentDate(), QTime(0, 0));
    return f;
}

// Validates, stores the row in its own transaction, then writes the log line and, for a new
// supplier, the contact. The checks stop at the first failure and run before the transaction
// opens, so a refusal touches no table. `f` is the caller's object and may come back changed,
// because an empty IE is filled in here.
void gravarFornecedor(const ConexoesCadastro& conexoes, Fornecedor& f, bool novo, const Operador& operador,
                      const Fornecedor* lido) {
    const QString titulo = QStringLiteral("Atenção");
    if (f.NOME.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um nome válido para este fornecedor!"), titulo,
                           QStringLiteral("NOME"));
    if (f.UF.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um Estado válido para este fornecedor!"), titulo,
                           QStringLiteral("UF"));
    // Comes after the empty test so that a blank UF gets its own message and not the one for an
    // unknown state.
    if (!core::ChecaEstado(f.UF.trimmed()))
        throw ErroCadastro(QStringLiteral("Unidade de Federação Inválida..."), titulo, QStringLiteral("UF"));
    // An empty state registration is stored as the word "ISENTO", so the row does not keep it
    // blank.
    if (f.IE.trimmed().isEmpty())
        f.IE = QStringLiteral("ISENTO");

    // If linha::gravar throws, control leaves before confirmar() and the log and contact steps
    // below are skipped.
    db::Transacao t(conexoes.Conexao);
    linha::gravar(t, kTabela, colunas(), f, novo, lido);
    t.confirmar();

    // Written only once the row is committed, so a failed save leaves none.
    core::logUC(conexoes.conn, operador.idUC,
                (novo ? QStringLiteral("Incluiu Fornecedor - ") : QStringLiteral("Alterou Fornecedor - ")) + f.NOME,
                novo ? 1 : 2);
    // The contact is created with the supplier and is not updated by later changes. The arguments
    // are matched by position, so the two empty texts hold places that a supplier has no value
    // for.
    if (novo)
        core::agenda(conexoes.econexao2, QStringLiteral("1"), QStringLiteral("FORNECEDOR"), f.NOME, f.TELEFONE1,
                     f.TELEFONE2, QString(), QString(), f.EMAIL, f.FAX, f.HOMEPAGE, QStringLiteral("3"));
}

// Deletes a supplier after four hurdles, in this order: the release, no instalments, no purchases,
// and the row still being there. Each failure raises ErroCadastro before anything is deleted.
void excluirFornecedor(const ConexoesCadastro& conexoes, const QString& CODIGO, const Operador& operador,
                       const Autentica& autentica) {
    // An empty callback counts as a refusal, so a caller that passes none cannot delete. Asking
    // first also means that a refused user learns nothing about the supplier's movements.
    if (!autentica || !autentica(QStringLiteral("Excluir FORNECEDOR"), 4))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    if (existe(conexoes.Conexao, QStringLiteral("c000046"), CODIGO))
        throw ErroCadastro(QStringLiteral("Este fornecedor possue movimento de parcelas (contas a pagar/pagas) em seu "
                                          "nome! Impossível excluir!"),
                           QStringLiteral("Erro"));
    // Purchases are looked for in two tables, the same two that movimentoFornecedor adds up for
    // the total.
    if (existe(conexoes.Conexao, QStringLiteral("c000087"), CODIGO)
        || existe(conexoes.Conexao, QStringLiteral("c000031"), CODIGO))
        throw ErroCadastro(QStringLiteral("Este fornecedor possue movimento de compras em seu nome! Impossível excluir!"),
                           QStringLiteral("Erro"));
    // Read before the delete because the log line needs the name, which is no longer available
    // afterwards.
    const std::optional<Fornecedor> f = lerFornecedor(conexoes.Conexao, CODIGO);
    if (!f)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
    linha::excluir(conexoes.Conexao, kTabela, CODIGO);
    core::logUC(conexoes.conn, operador.idUC, QStringLiteral("Excluiu Fornecedor - ") + f->NOME, 3);
}

// Only TIPO 2 is checked as a CNPJ; the others go through the CPF check. Both kinds are stored in
// the CNPJ column, hence the one field name for the focus. The hyphen is the mark here: a CNPJ
// typed with "/" but without "-" is laid out again.
QString documentoFornecedor(int TIPO, const QString& documento) {
    return documentoFormatado(TIPO == 2, documento, QStringLiteral("CNPJ"), u'-');
}

// The comparison is exact, so pass the text as documentoFornecedor returns it; the same number
// without its mask would not be found. An empty document is turned away, as it would otherwise
// match suppliers stored with an empty one. Among several matches the lowest code is returned.
std::optional<Fornecedor> fornecedorPorDocumento(db::Conexao& conexao, const QString& CNPJ) {
    if (CNPJ.isEmpty() || CNPJ.size() > kLarguraCNPJ)
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000009 where CNPJ = :CNPJ order by CODIGO")
                                .arg(linha::lista(colunas())));
    q.param(QStringLiteral("CNPJ"), CNPJ);
    return linha::primeiro(colunas(), q);
}

std::optional<Fornecedor> fornecedorComMesmoNome(db::Conexao& conexao, const QString& NOME, const QString& CODIGO) {
    // the column counts characters; an emoji is two UTF-16 units
    if (NOME.trimmed().isEmpty() || NOME.toUcs4().size() > kLarguraNOME)
        return std::nullopt;
    // Both sides are put in upper case, so "Silva" finds "SILVA". The supplier's own code is left
    // out, otherwise saving an existing supplier again would report itself as a duplicate.
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000009 where upper(NOME) = upper(:NOME) and "
                                           "CODIGO <> :CODIGO order by CODIGO")
                                .arg(linha::lista(colunas())));
    q.param(QStringLiteral("NOME"), NOME).param(QStringLiteral("CODIGO"), CODIGO);
    return linha::primeiro(colunas(), q);
}

QString perguntaNomeFornecedor(const Fornecedor& outro) {
    return QStringLiteral("Existe um fornecedor cadastrado com este nome!\n") + outro.CODIGO + QStringLiteral(" - ") +
           outro.NOME + QStringLiteral("\nEndereço: ") + outro.ENDERECO + QStringLiteral("!\nDeseja prosseguir?");
}

// Gathers three views of the supplier's purchases: the overall total, the list of notes and twelve
// monthly sums ending with the month of `hoje`. The date is passed in, so the result does not
// depend on the clock.
MovimentoFornecedor movimentoFornecedor(db::Conexao& conexao, const QString& CODFORNECEDOR, const QDate& hoje) {
    MovimentoFornecedor m;
    // The total joins two tables, while the list of notes below reads c000087 alone, so the total
    // can be higher than the sum of the listed notes. The cast makes the engine add decimals with
    // four places.
    m.total = soma(conexao,
                   QStringLiteral("select sum(cast(TOTAL_NOTA as numeric(18,4))) as TOTAL from c000031 "
                                  "where CODFORNECEDOR = :CODFORNECEDOR"),
                   CODFORNECEDOR)
              + soma(conexao,
                     QStringLiteral("select sum(cast(TOTAL_NOTA as numeric(18,4))) as TOTAL from c000087 "
                                    "where CODFORNECEDOR = :CODFORNECEDOR"),
                     CODFORNECEDOR);
    {
        db::Consulta q(conexao, QStringLiteral("select CODIGO, NUMERO, DATA_LANCAMENTO, TOTAL_NOTA from c000087 "
                                               "where CODFORNECEDOR = :CODFORNECEDOR order by DATA_LANCAMENTO, NUMERO"));
        q.param(QStringLiteral("CODFORNECEDOR"), CODFORNECEDOR);
        while (q.proxima())
            m.notas << NotaCompra{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NUMERO")),
                                  q.dataHora(QStringLiteral("DATA_LANCAMENTO")), q.moeda(QStringLiteral("TOTAL_NOTA"))};
    }
    // Month k holds what lies from its first day up to, not including, the
    // first day of the next month.
    const QDate mesAtual(hoje.year(), hoje.month(), 1);
    // Goes from the oldest month to the current one: with `hoje` on 15 March 2026, k = 11 is April
    // 2025 and k = 0 is March 2026. Starting from day 1 keeps addMonths from shortening a date
    // such as the 31st.
    for (int k = 11; k >= 0; --k) {
        const QDate inicio = mesAtual.addMonths(-k);
        // a purchase movement names its supplier in CODFORNECEDOR; older altered notes' rows in CODCLIENTE
        db::Consulta q(conexao, QStringLiteral("select sum(cast(TOTAL as numeric(18,4))) as TOTAL from c000032 "
                                               "where MOVIMENTO = 1 and coalesce(nullif(CODFORNECEDOR, ''), "
                                               "CODCLIENTE) = :CODFORNECEDOR and DATA >= :INICIO and DATA < :FIM"));
        // The upper limit is midnight of the next month's first day and is excluded, so a movement
        // late on the last day still counts in its month and none is counted twice.
        q.param(QStringLiteral("CODFORNECEDOR"), CODFORNECEDOR)
            .param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)))
            .param(QStringLiteral("FIM"), QDateTime(inicio.addMonths(1), QTime(0, 0)));
        // meses and mensal run in parallel, with one entry added to both per pass; a month without
        // purchases keeps its place.
        m.meses << inicio.toString(QStringLiteral("MM/yyyy"));
        m.mensal << (q.proxima() ? q.moeda(QStringLiteral("TOTAL")) : core::Moeda());
    }
    return m;
}

// CODNOTA is the note's internal code, the CODIGO of c000087, and not the invoice number printed
// on it. Ordering by CODIGO keeps the sequence of the lines stable, and a NULL quantity is read as
// 0.
QList<ItemCompra> itensNotaCompra(db::Conexao& conexao, const QString& CODNOTA) {
    db::Consulta q(conexao, QStringLiteral("select CODPRODUTO, PRODUTO, UN_COMPRA, QTDE, UNITARIO, TOTAL from c000088 "
                                           "where CODNOTA = :CODNOTA order by CODIGO"));
    q.param(QStringLiteral("CODNOTA"), CODNOTA);
    QList<ItemCompra> l;
    while (q.proxima())
        l << ItemCompra{q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("PRODUTO")),
                        q.texto(QStringLiteral("UN_COMPRA")),
                        q.ehNulo(QStringLiteral("QTDE")) ? 0.0 : q.real(QStringLiteral("QTDE")),
                        q.moeda(QStringLiteral("UNITARIO")), q.moeda(QStringLiteral("TOTAL"))};
    return l;
}

// Lists the note's instalments in one situation. Situation 2 is sorted by payment date and any
// other by due date, with CODIGO settling equal dates. The sort column is put into the SQL text,
// which works because it is one of two fixed names.
QList<ParcelaPagar> parcelasNotaCompra(db::Conexao& conexao, const QString& CODNOTA, const QString& CODFORNECEDOR,
                                       int SITUACAO, const QDate& hoje) {
    db::Consulta q(conexao,
                   QStringLiteral("select CODIGO, CODCONTA, DOCUMENTO, HISTORICO, NOTAFISCAL, DATA_VENCIMENTO, "
                                  "DATA_PAGAMENTO, VALOR, VALORPAGO from c000046 where CODNOTA = :CODNOTA and "
                                  "CODFORNECEDOR = :CODFORNECEDOR and SITUACAO = :SITUACAO order by %1, CODIGO")
                       .arg(SITUACAO == 2 ? QStringLiteral("DATA_PAGAMENTO") : QStringLiteral("DATA_VENCIMENTO")));
    q.param(QStringLiteral("CODNOTA"), CODNOTA)
        .param(QStringLiteral("CODFORNECEDOR"), CODFORNECEDOR)
        .param(QStringLiteral("SITUACAO"), SITUACAO);
    QList<ParcelaPagar> l;
    while (q.proxima()) {
        ParcelaPagar p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.CODCONTA = q.texto(QStringLiteral("CODCONTA"));
        p.DOCUMENTO = q.texto(QStringLiteral("DOCUMENTO"));
        p.HISTORICO = q.texto(QStringLiteral("HISTORICO"));
        p.NOTAFISCAL = q.texto(QStringLiteral("NOTAFISCAL"));
        p.DATA_VENCIMENTO = q.data(QStringLiteral("DATA_VENCIMENTO"));
        p.DATA_PAGAMENTO = q.data(QStringLiteral("DATA_PAGAMENTO"));
        p.VALOR = q.moeda(QStringLiteral("VALOR"));
        p.VALORPAGO = q.moeda(QStringLiteral("VALORPAGO"));
        // Splits situation 1 by due date. With `hoje` at 10 May, an instalment due on 9 May gets
        // 3, one due on 10 May gets 4 and one due on 11 May gets 1. For other situations situacao2
        // keeps its initial value.
        if (SITUACAO == 1)
            p.situacao2 = p.DATA_VENCIMENTO == hoje ? 4 : (p.DATA_VENCIMENTO < hoje ? 3 : 1);
        l << p;
    }
    return l;
}

// The left join keeps a reference whose product is not in c000025; its product columns then come
// back NULL instead of the line disappearing.
QList<ReferenciaFornecedor> referenciasFornecedor(db::Conexao& conexao, const QString& CODFORNECEDOR) {
    db::Consulta q(conexao, QStringLiteral("select f.CODIGO, f.CODPRODUTO, p.PRODUTO, p.FARMACIA_PMC from "
                                           "FORNECEDOR_CODIGO f left join c000025 p on p.CODIGO = f.CODPRODUTO "
                                           "where f.CODFORNECEDOR = :vfor order by f.CODIGO"));
    q.param(QStringLiteral("vfor"), CODFORNECEDOR);
    QList<ReferenciaFornecedor> l;
    while (q.proxima())
        l << ReferenciaFornecedor{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODPRODUTO")),
                                  q.texto(QStringLiteral("PRODUTO")),
                                  q.moeda(QStringLiteral("FARMACIA_PMC"))};
    return l;
}

// Lists the supplier's purchased items in a period, both days included, optionally limited to one
// invoice number.
QList<CompraFornecedor> comprasFornecedor(db::Conexao& conexao, const QString& CODFORNECEDOR, const QDate& inicio,
                                          const QDate& fim, const QString& NUMERO) {
    // "000000" stands for no number, just like an empty text, so the filter is left out for both.
    const bool umaNota = !NUMERO.isEmpty() && NUMERO != QLatin1String("000000");
    if (NUMERO.size() > kLarguraNUMERO)
        return {};  // no invoice number is that long
    // An item needs its note, which carries the supplier, hence the inner join; product and stock
    // are left joins, so an item missing from either is still listed. The period tests the item's
    // DATA, while the date returned is the note's DATA_LANCAMENTO.
    db::Consulta q(conexao,
                   QStringLiteral("select i.CODPRODUTO, p.PRODUTO, p.UNIDADE, n.NUMERO, n.DATA_LANCAMENTO, i.QTDE, "
                                  "i.UNITARIO, e.ESTOQUE_ATUAL, p.PRECOCUSTO, p.PRECOVENDA from c000088 i "
                                  "join c000087 n on n.CODIGO = i.CODNOTA "
                                  "left join c000025 p on p.CODIGO = i.CODPRODUTO "
                                  "left join c000100 e on e.CODPRODUTO = i.CODPRODUTO "
                                  "where n.CODFORNECEDOR = :CODFORNECEDOR and i.DATA >= :INICIO and i.DATA < :FIM %1 "
                                  "order by i.DATA, p.PRODUTO")
                       .arg(umaNota ? QStringLiteral("and n.NUMERO = :NUMERO") : QString()));
    // The last day is included by testing below the following midnight: a `fim` of 31 May becomes
    // "before 1 June 00:00".
    q.param(QStringLiteral("CODFORNECEDOR"), CODFORNECEDOR)
        .param(QStringLiteral("INICIO"), QDateTime(inicio, QTime(0, 0)))
        .param(QStringLiteral("FIM"), QDateTime(fim.addDays(1), QTime(0, 0)));
    // Bound under the same condition that put :NUMERO into the SQL, since the parameter does not
    // exist otherwise.
    if (umaNota)
        q.param(QStringLiteral("NUMERO"), NUMERO);
    QList<CompraFornecedor> l;
    while (q.proxima()) {
        CompraFornecedor c;
        c.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        c.PRODUTO = q.texto(QStringLiteral("PRODUTO"));
        c.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        c.NOTAFISCAL = q.texto(QStringLiteral("NUMERO"));
        c.DATA_LANCAMENTO = q.dataHora(QStringLiteral("DATA_LANCAMENTO"));
        c.QTDE = q.ehNulo(QStringLiteral("QTDE")) ? 0.0 : q.real(QStringLiteral("QTDE"));
        // A product without a stock row gives NULL through the left join and is shown with a stock
        // of 0.
        c.estoque = q.ehNulo(QStringLiteral("ESTOQUE_ATUAL")) ? 0.0 : q.real(QStringLiteral("ESTOQUE_ATUAL"));
        c.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
        c.PRECOCUSTO = q.moeda(QStringLiteral("PRECOCUSTO"));
        c.PRECOVENDA = q.moeda(QStringLiteral("PRECOVENDA"));
        l << c;
    }
    return l;
}

}  // namespace cadastros
