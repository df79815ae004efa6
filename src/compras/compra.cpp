/*
 * Carries a purchase note from its first row to its posting, together with its items, stock
 * movements and payables. Compra holds the note, its items and the panel of totals; incluir or
 * abrir sets them going, prepararTela fills the panel, and each item saved or deleted reloads the
 * list from the database. conferir has to run before postar, because it decides how the note may
 * be posted and, for transport notes, fills the panel that postar copies into the note. vopcao_nfe
 * steers the whole class: 1 while the note is being entered, 2 once it is posted. Data goes
 * through conexao_, while new codes are drawn through econexao2_.
 */
#include "compras/compra.h"

#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/dialogos.h"
#include "core/numeros.h"
#include "core/postagem.h"
#include "core/texto.h"
#include "produtos/movimento_estoque.h"

#include <cmath>

namespace compras {

namespace {

QString preencher(const QString& texto, int largura) {
    return core::zerarcodigo(texto.trimmed(), largura);
}

// Blank text and text made only of zeros both count as not filled in, so "000" is refused like an
// empty field while "010" passes.
bool vazioOuZeros(const QString& texto) {
    const QString t = texto.trimmed();
    return t.isEmpty() || t == QString(t.size(), QLatin1Char('0'));
}

QString cortar(const QString& texto, int largura) { return texto.left(largura); }

const Moeda kDecimo = Moeda::deCentavos(10);

// The limit itself is tolerated: a difference of 0.10 either way passes and 0.11 does not.
bool alemDoDecimo(Moeda d) { return d > kDecimo || d < -kDecimo; }

QString diferenca(Moeda d) { return QStringLiteral("Diferença: R$") + core::textoMascara(d, QStringLiteral("###,###,##0.00")); }

// The movement of an item: the new-note columns or, on an altered note, the
// altered-note ones (the CST, the emission date). The supplier goes in
// CODFORNECEDOR on every purchase movement, new, altered or imported; rows an
// older alteration wrote keep it in CODCLIENTE, and the readers take either.
// `data` is the note's day at midnight, made once per posting: a local time
// costs a time-zone lookup each time it is built.
produtos::Movimento movimentoDe(const NotaEntrada& n, const ItemEntrada& i, bool alterada, const QDateTime& data) {
    produtos::Movimento m;
    // A typed item's movement takes the entry key as its own code and has no serial. An imported
    // item's movement takes the item's code and carries the entry key in the serial.
    // atualizarMovimento relies on this split to find the row again.
    m.codigo = i.importado() ? i.codigo : i.codlancamento;
    m.serial = i.importado() ? i.codlancamento : QString();
    // The suffix is part of the key that atualizarMovimento searches by, so changing it would cut
    // altered notes off from the movements they already have.
    m.codnota = n.codigo + QStringLiteral("NE");
    m.numeronota = n.numero;
    m.codproduto = i.codproduto;
    // Stock is kept in the fraction unit: 10 boxes with a fraction of 12 move 120 units, and a
    // total of 240.00 then gives a unit cost of 2.00. A fraction of zero or less means the
    // purchase quantity is used as it is.
    m.qtde = i.fracao > 0 ? i.qtde * i.fracao : i.qtde;
    m.total = i.total;
    // a quantity of 0 has no unit cost
    m.unitario = m.qtde != 0 ? i.total / m.qtde : Moeda();
    // The unit has to go with the quantity above, so the fraction unit is preferred and the
    // purchase unit serves when it is blank.
    m.unidade = cortar(i.un_fracao.trimmed().isEmpty() ? i.un_compra : i.un_fracao, 3);
    m.aliquota = i.icms_aliquota;
    m.loteFabricacao = cortar(i.lote_fabricacao, 10);
    m.cupomModelo = n.modelo;
    m.codvendedor = QStringLiteral("S/VEND");
    // The update in atualizarMovimento repeats this 1 in its SQL and in its call to
    // movimentoEstoque; the three must agree.
    m.movimento = 1;
    m.outros[QStringLiteral("CREDITO_ICMS")] = QVariant::fromValue(i.credito_icms);
    m.outros[QStringLiteral("PIS")] = QVariant::fromValue(i.pis);
    m.outros[QStringLiteral("COFINS")] = QVariant::fromValue(i.cofins);
    m.outros[QStringLiteral("CFOP")] = i.cfop;
    // An item without an expiry date gets an empty QVariant, so no invalid date is handed on.
    m.outros[QStringLiteral("VENCIMENTO")] = i.lote_validade.isValid() ? QVariant(i.lote_validade) : QVariant();
    m.data = data;
    if (alterada)
        m.cst = i.cst;
    m.outros[QStringLiteral("CODFORNECEDOR")] = n.codfornecedor;
    return m;
}

// An item's figures the stock and the columns keep, checked as the posting
// reads the items and before it writes: an item saved by an older version or
// an import may carry any quantity.
void conferirItemDaPostagem(const ItemEntrada& i) {
    const QString onde = QStringLiteral("do produto %1").arg(i.codproduto);
    try {
        // The same product of quantity and fraction that movimentoDe stores, so the limit is
        // tested on the figure that reaches the stock; a change to one formula needs the other.
        core::conferirQuantidade(i.fracao > 0 ? i.qtde * i.fracao : i.qtde, onde);
        core::conferirValores({{QStringLiteral("total ") + onde, i.total},
                               {QStringLiteral("crédito de ICMS ") + onde, i.credito_icms},
                               {QStringLiteral("PIS ") + onde, i.pis},
                               {QStringLiteral("COFINS ") + onde, i.cofins}});
    } catch (const core::RecusaPostagem& e) {
        // Turned into Recusa, the type this module refuses with, so callers have one exception to
        // handle for a bad item.
        throw Recusa(e.texto());
    }
}

// An altered note's item finds its own movement: by its entry key (an imported
// item's by SERIAL), never by product, so two items of one product keep two rows.
bool atualizarMovimento(db::Conexao& conexao, const produtos::Movimento& m, bool importado) {
    // The statement ends in one of two conditions depending on the item's origin, and the
    // parameters bound below have to match the one chosen.
    db::Consulta& q = conexao.preparada(
        QStringLiteral("update c000032 set NUMERONOTA = :NUMERONOTA, CODPRODUTO = :CODPRODUTO, QTDE = :QTDE, "
                       "UNITARIO = :UNITARIO, TOTAL = :TOTAL, UNIDADE = :UNIDADE, ALIQUOTA = :ALIQUOTA, "
                       "CREDITO_ICMS = :CREDITO_ICMS, PIS = :PIS, COFINS = :COFINS, CST = :CST, CFOP = :CFOP, "
                       "LOTE_FABRICACAO = :LOTE, VENCIMENTO = :VENCIMENTO, CUPOM_MODELO = :CUPOM_MODELO, "
                       "CODFORNECEDOR = :CODFORNECEDOR, CODVENDEDOR = :CODVENDEDOR, MOVIMENTO = 1, DATA = :DATA, "
                       "MOVIMENTO_ESTOQUE = :ME where CODNOTA = :CODNOTA and ") +
        // the import's save points an imported item's movement at the item's code, older ones at its entry key
        (importado ? QStringLiteral("(SERIAL = :CHAVE or SERIAL = :ITEM)") : QStringLiteral("CODIGO = :CHAVE")));
    q.param(QStringLiteral("NUMERONOTA"), m.numeronota)
        .param(QStringLiteral("CODPRODUTO"), m.codproduto)
        .param(QStringLiteral("QTDE"), m.qtde)
        .param(QStringLiteral("UNITARIO"), QVariant::fromValue(m.unitario))
        .param(QStringLiteral("TOTAL"), QVariant::fromValue(m.total))
        .param(QStringLiteral("UNIDADE"), m.unidade)
        .param(QStringLiteral("ALIQUOTA"), m.aliquota)
        .param(QStringLiteral("CREDITO_ICMS"), m.outros.valor(QStringLiteral("CREDITO_ICMS")))
        .param(QStringLiteral("PIS"), m.outros.valor(QStringLiteral("PIS")))
        .param(QStringLiteral("COFINS"), m.outros.valor(QStringLiteral("COFINS")))
        .param(QStringLiteral("CST"), m.cst)
        .param(QStringLiteral("CFOP"), m.outros.valor(QStringLiteral("CFOP")))
        .param(QStringLiteral("LOTE"), m.loteFabricacao)
        .param(QStringLiteral("VENCIMENTO"), m.outros.valor(QStringLiteral("VENCIMENTO")))
        .param(QStringLiteral("CUPOM_MODELO"), m.cupomModelo)
        .param(QStringLiteral("CODFORNECEDOR"), m.outros.valor(QStringLiteral("CODFORNECEDOR")))
        .param(QStringLiteral("CODVENDEDOR"), m.codvendedor)
        .param(QStringLiteral("DATA"), m.data)
        .param(QStringLiteral("ME"), produtos::movimentoEstoque(1, m.qtde))
        .param(QStringLiteral("CODNOTA"), m.codnota)
        .param(QStringLiteral("CHAVE"), importado ? m.serial : m.codigo);
    // The :ITEM placeholder exists only in the text for imported items, so it is bound only for
    // them.
    if (importado)
        q.param(QStringLiteral("ITEM"), m.codigo);
    // False means that no movement was there to change; postar then inserts one.
    return q.executar() > 0;
}

// The items a posting moves, with only the columns their movements take.
QList<ItemEntrada> itensComProduto(db::Conexao& conexao, const QString& codnota) {
    // Items without a product are left out, as they have no stock to move. The order matters too,
    // since postar renumbers the items by it. Columns not selected here keep their defaults in
    // ItemEntrada, so a new field used by movimentoDe or conferirItemDaPostagem must be added to
    // this list and to the loop.
    db::Consulta& q = conexao.preparada(QStringLiteral(
        "select CODIGO, CODPRODUTO, CODLANCAMENTO, UN_COMPRA, UN_FRACAO, FRACAO, CST, CFOP, QTDE, TOTAL, ICMS_ALIQUOTA, "
        "CREDITO_ICMS, PIS, COFINS, LOTE_FABRICACAO, LOTE_VALIDADE from c000088 where CODNOTA = :N and "
        "coalesce(trim(CODPRODUTO), '') <> '' order by ITEM, CODIGO"));
    q.param(QStringLiteral("N"), codnota);
    QList<ItemEntrada> r;
    while (q.proxima()) {
        ItemEntrada i;
        i.codigo = q.texto(QStringLiteral("CODIGO"));
        i.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
        i.codlancamento = q.texto(QStringLiteral("CODLANCAMENTO"));
        i.un_compra = q.texto(QStringLiteral("UN_COMPRA"));
        i.un_fracao = q.texto(QStringLiteral("UN_FRACAO"));
        i.fracao = q.real(QStringLiteral("FRACAO"));
        i.cst = q.texto(QStringLiteral("CST"));
        i.cfop = q.texto(QStringLiteral("CFOP"));
        i.qtde = q.real(QStringLiteral("QTDE"));
        i.total = q.moeda(QStringLiteral("TOTAL"));
        i.icms_aliquota = q.real(QStringLiteral("ICMS_ALIQUOTA"));
        i.credito_icms = q.moeda(QStringLiteral("CREDITO_ICMS"));
        i.pis = q.moeda(QStringLiteral("PIS"));
        i.cofins = q.moeda(QStringLiteral("COFINS"));
        i.lote_fabricacao = q.texto(QStringLiteral("LOTE_FABRICACAO"));
        i.lote_validade = q.data(QStringLiteral("LOTE_VALIDADE"));
        r << i;
    }
    return r;
}

}  // namespace

std::optional<Fornecedor> lerFornecedor(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, CNPJ, UF, IE from c000009 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    // An unknown code yields no supplier rather than an empty one, so the caller can tell the two
    // apart.
    if (!q.proxima())
        return std::nullopt;
    return Fornecedor{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME")), q.texto(QStringLiteral("CNPJ")),
                      q.texto(QStringLiteral("UF")), q.texto(QStringLiteral("IE"))};
}

namespace {
// Shared by the two company readers: it takes the first row alone, and the query has to select
// CODIGO, FILIAL and UF.
std::optional<Empresa> empresaDe(db::Consulta& q) {
    if (!q.proxima())
        return std::nullopt;
    return Empresa{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("FILIAL")), q.texto(QStringLiteral("UF"))};
}
}  // namespace

std::optional<Empresa> lerEmpresa(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, FILIAL, UF from c000004 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    return empresaDe(q);
}

// The company with the lowest code serves as the default for a note that has none.
std::optional<Empresa> primeiraEmpresa(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO, FILIAL, UF from c000004 order by CODIGO"));
    return empresaDe(q);
}

// Several models may share one SINTEGRA code; the one with the lowest CODIGO is taken, so the
// answer stays the same from call to call.
std::optional<Modelo> lerModelo(db::Conexao& conexao, const QString& sintegra) {
    db::Consulta q(conexao,
                   QStringLiteral("select first 1 CODIGO, MODELO, SIGLA, SINTEGRA from c000082 where SINTEGRA = :S "
                                  "order by CODIGO"));
    q.param(QStringLiteral("S"), sintegra);
    if (!q.proxima())
        return std::nullopt;
    return Modelo{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("MODELO")), q.texto(QStringLiteral("SIGLA")),
                  q.texto(QStringLiteral("SINTEGRA"))};
}

bool modeloDeTransporte(const QString& sintegra) {
    static const QStringList transporte = {"07", "08", "09", "10", "11"};
    // Compared as text after trimming, so the leading zero counts: "07" matches and "7" does not.
    return transporte.contains(sintegra.trimmed());
}

bool cfopDeEntrada(db::Conexao& conexao, const QString& cfop) {
    if (cfop.trimmed().size() > 5)  // wider than any CFOP
        return false;
    db::Consulta q(conexao, QStringLiteral("select first 1 CFOP from c000030 where CFOP = :C and TIPO = 1"));
    q.param(QStringLiteral("C"), cfop.trimmed());
    return q.proxima();
}

// Judges by the first digit alone. With both companies in SP, 2102 is refused; with one in SP and
// the other in MG, 1102 is. Codes starting with another digit pass, and so does everything while
// the CFOP or either state is still blank, which lets the fields be filled in any order.
void conferirCfopEstados(const QString& cfop, const QString& ufEmpresa, const QString& ufFornecedor) {
    const QString c = cfop.trimmed();
    if (c.isEmpty() || ufEmpresa.trimmed().isEmpty() || ufFornecedor.trimmed().isEmpty())
        return;
    const bool mesmoEstado = ufEmpresa.trimmed().toUpper() == ufFornecedor.trimmed().toUpper();
    if (mesmoEstado && c.startsWith(QLatin1Char('2')))
        throw Recusa(QStringLiteral("CFOP Invalido para essa Operação com Empresa de Dentro do Estado!"),
                     QStringLiteral("CFOP"));
    if (!mesmoEstado && c.startsWith(QLatin1Char('1')))
        throw Recusa(QStringLiteral("CFOP Invalido para essa Operação com Empresa de Fora do Estado!"),
                     QStringLiteral("CFOP"));
}

bool serieValida(const QString& serie) {
    const QString s = serie.trimmed();
    // Only one, two or three zeros are refused; a blank series passes.
    return s != QStringLiteral("0") && s != QStringLiteral("00") && s != QStringLiteral("000");
}

// Looked up by name, ignoring case, because the note is matched to a carrier by its name and not
// by a code. Blank names return at once without a query.
std::optional<Transportador> lerTransportador(db::Conexao& conexao, const QString& nome) {
    if (nome.trimmed().isEmpty())
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select first 1 NOME, PLACA, UFPLACA, CPF, RG, ENDERECO, CIDADE, UF from "
                                           "c000010 where upper(NOME) = upper(:N)"));
    q.param(QStringLiteral("N"), nome.trimmed());
    if (!q.proxima())
        return std::nullopt;
    return Transportador{q.texto(QStringLiteral("NOME")),     q.texto(QStringLiteral("PLACA")),
                         q.texto(QStringLiteral("UFPLACA")),  q.texto(QStringLiteral("CPF")),
                         q.texto(QStringLiteral("RG")),       q.texto(QStringLiteral("ENDERECO")),
                         q.texto(QStringLiteral("CIDADE")),   q.texto(QStringLiteral("UF"))};
}

void copiarTransportador(const Transportador& t, NotaEntrada& n) {
    // the carrier's address and city are wider than the note's columns
    n.transp_placa = cortar(t.placa, 10);
    // Each width repeats the size given to the note's field; the carrier's CPF and RG go to the
    // note's CNPJ and IE fields.
    n.transp_placauf = cortar(t.ufplaca, 2);
    n.transp_cnpj = cortar(t.cpf, 25);
    n.transp_ie = cortar(t.rg, 25);
    n.transp_endereco = cortar(t.endereco, 40);
    n.transp_cidade = cortar(t.cidade, 30);
    n.transp_uf = cortar(t.uf, 2);
}

bool notaDuplicada(db::Conexao& conexao, const NotaEntrada& n) {
    // The note's own code is excluded because incluir has already inserted its row; otherwise a
    // note saved under this number would be found as its own duplicate.
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000087 where NUMERO = :N and CODFORNECEDOR = :F "
                                           "and MODELO = :M and CODIGO <> :C"));
    q.param(QStringLiteral("N"), n.numero)
        .param(QStringLiteral("F"), n.codfornecedor)
        .param(QStringLiteral("M"), n.modelo)
        .param(QStringLiteral("C"), n.codigo);
    return q.proxima();
}

std::optional<NotaTransportada> notaTransportada(db::Conexao& conexao, const QString& numero,
                                                 const QString& codigoProprio) {
    // Two rows are asked for so that a second match can be noticed: a number used by more than one
    // note does not say which was carried, and the answer is then none.
    db::Consulta q(conexao, QStringLiteral("select first 2 CODFORNECEDOR, TOTAL_PRODUTOS from c000087 "
                                           "where NUMERO = :N and CODIGO <> :C"));
    q.param(QStringLiteral("N"), numero).param(QStringLiteral("C"), codigoProprio);
    if (!q.proxima())
        return std::nullopt;
    // Copied before the next call to proxima, which moves the query on to another row.
    NotaTransportada t{q.texto(QStringLiteral("CODFORNECEDOR")), q.moeda(QStringLiteral("TOTAL_PRODUTOS"))};
    if (q.proxima())
        return std::nullopt;
    return t;
}

bool dataNoAno(core::Dialogos& d, const QDate& data, const QDate& hoje, bool emissao) {
    // An invalid date passes without a question, since conferir refuses it later with a message of
    // its own. Only the year counts: a note of 31 December entered on 2 January asks, one from
    // eleven months ago in the same year does not.
    if (!data.isValid() || data.year() == hoje.year())
        return true;
    return d.pergunta(QStringLiteral("Atenção"),
                      emissao ? QStringLiteral("Data de Emissão fora do ano corrente, Continua?")
                              : QStringLiteral("Data de Entrada fora do ano corrente, Continua?"),
                      false);
}

bool excluirNotaConfirmada(db::Conexao& conexao, const QString& codigo, core::Dialogos& d, const Autenticar& a) {
    if (!d.pergunta(QStringLiteral("Excluir"), QStringLiteral("Confirma a exclusão desta nota fiscal?"), false,
                    core::IconePergunta::Aviso))
        return false;
    // A missing authorisation callback counts as a refusal, so the deletion cannot go ahead just
    // because nobody supplied one.
    if (!a || !a(QStringLiteral("Exluir NF"), 4))
        return false;
    excluirNota(conexao, codigo);
    return true;
}

// Inserts the note's row straight away, so that items saved during the entry have a note to point
// to; cancelar takes it out again.
void Compra::incluir(const QDate& hoje) {
    NotaEntrada n;
    n.codigo = core::codifica(econexao2_, QStringLiteral("000087"));  // spent even if the note is cancelled
    n.tipo = QStringLiteral("COMPRA P/ REVENDA");
    n.desconto_incidente = 0;
    n.integracao = 0;
    n.obs7 = n.codigo;
    n.situacao = EmDigitacao;
    // Starts with freight and other expenses counted in the items' ICMS base; calculo_item reads
    // any nonzero value as yes.
    n.baseicms_produtos = 1;
    n.data_lancamento = hoje;
    n.operacao = QStringLiteral("V");
    // With no company registered the field stays empty, and conferir refuses the note until one is
    // chosen.
    if (const auto e = primeiraEmpresa(conexao_))
        n.codempresa = e->codigo;
    // The members change only after the insert has gone through; if it throws, the note held
    // before is still in place.
    core::postar(conexao_, [&] { inserirNota(conexao_, n); });
    nota = n;
    vopcao_nfe = 1;
}

void Compra::abrir(const QString& codigo) {
    const auto n = lerNota(conexao_, codigo);
    if (!n)
        throw Recusa(QStringLiteral("Nota fiscal não encontrada!"));
    nota = *n;
    // The stored situation sets the mode. In mode 2, postar updates existing movements instead of
    // only adding, and cancelar does nothing.
    vopcao_nfe = nota.situacao == Lancada ? 2 : 1;
}

// Reads the items back after each change so the list mirrors the stored rows. Only the net total
// is redone here; the note's other totals and the panel wait for totalizar or totalizarItens.
void Compra::recarregarItens() {
    itens = lerItens(conexao_, nota.codigo);
    totalLiquido = {};
    for (const ItemEntrada& i : itens)
        totalLiquido += i.total;
}

void Compra::prepararTela() {
    if (vopcao_nfe == 1 && nota.codempresa.isEmpty())
        if (const auto e = primeiraEmpresa(conexao_))
            nota.codempresa = e->codigo;
    recarregarItens();
    // The number the next item will get: with 4 items stored, the next is 5.
    vnumero_item = static_cast<int>(itens.size()) + 1;
    // The panel opens with the note's conference values, not with sums of the items; totalizar or
    // totalizarItens replaces them later.
    painel.base_icms = nota.conf_baseicms;
    painel.valor_icms = nota.conf_valoricms;
    painel.ipi = nota.conf_ipi;
    painel.base_sub = nota.conf_basesub;
    painel.valor_sub = nota.conf_valorsub;
    painel.frete = nota.conf_frete;
    painel.especiais = nota.conf_item_especial;
    painel.seguro = nota.conf_seguro;
    painel.outras = nota.conf_outras;
    painel.produtos = nota.conf_totalprodutos;
    painel.total_nota = nota.conf_totalnota;
    painel.desconto = nota.desconto;
    vespecial = nota.conf_item_especial;
    if (nota.operacao.trimmed().isEmpty())
        nota.operacao = QStringLiteral("V");
    // On a posted note the model decides the type, whatever the row held.
    if (vopcao_nfe == 2 && modeloDeTransporte(nota.modelo))
        nota.tipo = kTransporte;
}

void Compra::totalConferencia(bool saindoDosProdutos) {
    // The withheld ICMS takes the place of the substitution amount when there is one; the two are
    // not added together.
    const Moeda st = nota.conf_icmsretido > Moeda() ? nota.conf_icmsretido : nota.conf_valorsub;
    const Moeda especial = saindoDosProdutos ? nota.item_especial_total : nota.conf_item_especial;
    Moeda t = nota.conf_totalprodutos + st + nota.conf_frete + nota.conf_seguro + nota.conf_outras + especial +
              nota.conf_ipi;
    // Products of 1000.00, substitution 72.00, freight 50.00 and IPI 30.00 make 1152.00; a
    // discount of 30.00 brings that to 1122.00 only when it is given on the note.
    if (nota.desconto_incidente == 1)
        t -= nota.conf_desconto;
    nota.conf_totalnota = t;
}

void Compra::percentualRetido() {
    // 72.00 withheld over an ICMS of 180.00 gives 40, the percentage that calculo_item later adds
    // to the substitution base. If either amount is not positive the earlier percentage stays,
    // which also avoids dividing by zero.
    if (nota.conf_icmsretido > Moeda() && nota.conf_valoricms > Moeda())
        nota.conf_icmsredito_perc = nota.conf_icmsretido.toDouble() * 100.0 / nota.conf_valoricms.toDouble();
}

void Compra::calcularEspeciais() {
    Moeda valores, icms;
    for (ItemEspecial& e : nota.especiais) {
        if (e.valor > Moeda()) {
            // An empty base takes the item's value, while a base typed by hand is kept. With a
            // value of 100.00 and a rate of 18 the ICMS becomes 18.00; without a rate, the ICMS
            // already there is left alone.
            if (e.base.ehZero())
                e.base = e.valor;
            if (e.base > Moeda() && e.aliquota > 0)
                e.icms = e.base * (e.aliquota / 100.0);
        }
        valores += e.valor;
        icms += e.icms;
    }
    nota.item_especial_valor = valores;
    // This field takes the sum of the ICMS, not of the values, and it is what enters the note's
    // total below.
    nota.item_especial_total = icms;
    // no discount here, unlike the items' totals
    nota.total_nota = nota.total_produtos + nota.frete + nota.seguro + nota.outras + nota.ipi + nota.valor_sub +
                      nota.item_especial_total;
    painel.total_nota = nota.total_nota;
    painel.especiais = nota.item_especial_total;
    vespecial = nota.item_especial_total;
}

void Compra::totalizar() {
    NotaEntrada& n = nota;
    // Everything the loop adds to is cleared first, so the method can run again after each change
    // to the items without doubling the sums.
    n.base_icms = n.valor_icms = n.base_sub = n.valor_sub = n.frete = n.seguro = n.outras = n.ipi = {};
    n.total_produtos = n.credito_icms = n.pis = n.cofins = n.icms_isento = n.icms_outras = n.desconto = {};
    vnumero_item = 1;
    totalLiquido = {};
    for (const ItemEntrada& i : itens) {
        // The note has one exempt total, so the items' exempt and not-taxed amounts go into it
        // together.
        n.icms_isento += i.icms_isento + i.icms_naotributado;
        n.icms_outras += i.icms_outras;
        n.base_icms += i.icms_base;
        n.valor_icms += i.icms_valor;
        n.base_sub += i.sub_base;
        n.valor_sub += i.sub_valor;
        n.frete += i.frete;
        n.seguro += i.seguro;
        n.outras += i.outras;
        n.ipi += i.ipi_valor;
        n.credito_icms += i.credito_icms;
        n.pis += i.pis;
        n.cofins += i.cofins;
        // Uses the subtotal, before the discount, because the discount is subtracted once from the
        // note's total below. Adding the net total here would take it off twice.
        n.total_produtos += i.subtotal;
        n.desconto += i.desconto;
        totalLiquido += i.total;
        ++vnumero_item;
    }
    n.total_nota =
        n.total_produtos + n.frete + n.seguro + n.outras + n.item_especial_total + n.ipi + n.valor_sub - n.desconto;
    // The counter ends one above the number of items, ready for the next one.
    n.itens = vnumero_item - 1;
    painel.desconto = n.desconto;
    painel.base_icms = n.base_icms;
    painel.valor_icms = n.valor_icms;
    painel.ipi = n.ipi;
    painel.base_sub = n.base_sub;
    painel.valor_sub = n.valor_sub;
    painel.frete = n.frete;
    painel.especiais = n.item_especial_total;
    painel.seguro = n.seguro;
    painel.outras = n.outras;
    painel.produtos = n.total_produtos;
    painel.total_nota = n.total_nota;
}

ItemEntrada Compra::novoItem() {
    // Refused before a code is drawn, so a note without its value does not use up item codes.
    if (nota.conf_totalnota.ehZero())
        throw Recusa(QStringLiteral("Favor informar o Valor da Nota Fiscal!"), QStringLiteral("CONF_TOTALPRODUTOS"));
    vopcao_item = 1;
    if (vazioOuZeros(nota.numero))
        throw Recusa(QStringLiteral("Favor informar um número válido para Nota Fiscal!"), QStringLiteral("NUMERO"));
    ItemEntrada i;
    // Drawn from the sequence of c000032, the movements table, because the movement of a typed
    // item is stored under codlancamento. The code is spent even if the item is never saved.
    i.codigo = i.codlancamento = core::codifica(econexao2_, QStringLiteral("000032"));
    i.data = nota.data_lancamento;
    vcodigo_item = i.codigo;
    i.codnota = nota.codigo;
    i.codfornecedor = nota.codfornecedor;
    i.notafiscal = nota.numero;
    i.cfop = nota.cfop;
    i.icms_retido = nota.conf_icmsretido > Moeda() ? QStringLiteral("S") : QStringLiteral("N");
    // Three digits with leading zeros, so 7 becomes "007". The counter moves on only in
    // gravarItem, so an item given up leaves no gap in the numbering.
    i.item = QStringLiteral("%1").arg(vnumero_item, 3, 10, QLatin1Char('0'));
    i.ipi_tipo = QStringLiteral("0.Não Tem IPI");
    // Only a note that declares a substitution base suggests the products under substitution,
    // taking them all as such until the user changes it.
    if (nota.conf_basesub > Moeda())
        i.sub_produtos = nota.conf_totalprodutos;
    return i;
}

void Compra::gravarItem(const ItemEntrada& item) {
    // Tested before anything is written, with the same limits the posting applies, so a figure
    // that is too large is caught while the item is still on the screen.
    conferirItemDaPostagem(item);
    core::postar(conexao_, [&] {
        // Whether the row exists decides between update and insert, not vopcao_item, which only
        // governs the counter below.
        if (lerItem(conexao_, item.codigo))
            atualizarItem(conexao_, item);
        else
            inserirItem(conexao_, item);
    });
    if (vopcao_item == 1)
        ++vnumero_item;
    recarregarItens();
}

void Compra::gravarItem(GravacaoItem& g) {
    gravarItemCompra(conexao_, econexao2_, nota, g);
    const ItemEntrada& i = g.item;
    // Kept only after the save has succeeded, so that proximoItem passes on the rates of an item
    // that is really stored.
    herdados_ = Herdados{i.icms_aliquota, i.icms_reducao, i.ipi_aliquota, i.sub_margem, i.sub_base, i.sub_produtos};
    if (g.incluindo)
        ++vnumero_item;
    recarregarItens();
}

ItemEntrada Compra::proximoItem() {
    ItemEntrada i = novoItem();
    // Applied after novoItem, so the inherited products under substitution replace the value
    // suggested there. Before the first save there is nothing to inherit and the plain new item is
    // returned.
    if (herdados_) {
        i.icms_aliquota = herdados_->icms_aliquota;
        i.icms_reducao = herdados_->icms_reducao;
        i.ipi_aliquota = herdados_->ipi_aliquota;
        i.sub_margem = herdados_->sub_margem;
        i.sub_base = herdados_->sub_base;
        i.sub_produtos = herdados_->sub_produtos;
    }
    return i;
}

void Compra::totalizarItens() {
    // Runs first for the note's own fields and the item counter; the panel it fills is then
    // replaced below by one that treats special items and the discount differently.
    totalizar();
    NotaEntrada& n = nota;
    Painel p;
    Moeda descontoItens;
    for (const ItemEntrada& i : itens) {
        p.base_icms += i.icms_base;
        p.valor_icms += i.icms_valor;
        p.ipi += i.ipi_valor;
        p.base_sub += i.sub_base;
        p.valor_sub += i.sub_valor;
        p.frete += i.frete;
        p.seguro += i.seguro;
        p.outras += i.outras;
        p.especiais += i.item_especial_valor;
        p.produtos += i.subtotal;
        // The items' discounts are added only when the note has no discount of its own, so the two
        // are not counted together.
        if (n.conf_desconto.ehZero())
            descontoItens += i.desconto;
    }
    // Products of 1000.00, freight 50.00 and IPI 30.00 make 1080.00; a note discount of 30.00 with
    // the flag at 0 leaves 1050.00.
    p.total_nota = p.produtos + p.valor_sub + p.frete + p.seguro + p.outras + p.especiais + p.ipi;
    if (n.conf_desconto > Moeda() && n.desconto_incidente == 0)
        p.total_nota -= n.conf_desconto;
    else if (n.conf_desconto.ehZero())
        p.total_nota -= descontoItens;
    p.desconto = n.conf_desconto > Moeda() ? n.conf_desconto : descontoItens;
    painel = p;
    n.total_nota = p.total_nota;
    n.desconto = descontoItens;
}

void Compra::excluirItem(const QString& codigoItem) {
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function.
    compras::excluirItem(conexao_, nota.codigo, codigoItem);
    recarregarItens();
    // Has to follow the reload, or the deleted item would still be in the sums.
    totalizar();
}

// Refuses with Recusa, naming the field to go back to, or returns how postar should proceed:
// Normal, Zerada when the user accepts a note without value, Parar when the user declines a
// question. It also tidies nota and may fill the panel, so it is more than a test.
Compra::Postagem Compra::conferir(core::Dialogos& d, const QDate& hoje) {
    // The refusal has no text because the user has just answered the question; it only says which
    // field to return to.
    if (!dataNoAno(d, nota.data_emissao, hoje, true))
        throw Recusa({}, QStringLiteral("DATA_EMISSAO"));
    if (!dataNoAno(d, nota.data_lancamento, hoje, false))
        throw Recusa({}, QStringLiteral("DATA_LANCAMENTO"));
    nota.obs7 = preencher(nota.obs7, 6);
    // Text that is not a number converts to 0 and becomes "000"; "7" becomes "007".
    nota.obs8 = QStringLiteral("%1").arg(nota.obs8.trimmed().toInt(), 3, 10, QLatin1Char('0'));
    if (nota.modelo.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Favor informar um modelo de documento válido!"), QStringLiteral("MODELO"));
    if (!nota.data_emissao.isValid())
        throw Recusa(QStringLiteral("Data de Emissão Não pode ser em branco, Verifique..."),
                     QStringLiteral("DATA_EMISSAO"));
    if (!nota.data_lancamento.isValid())
        throw Recusa(QStringLiteral("Data de Entrada Não pode ser em branco, Verifique..."),
                     QStringLiteral("DATA_LANCAMENTO"));
    // Asked only while the note is being entered; a posted note being altered is not tested again.
    if (vopcao_nfe == 1 && notaDuplicada(conexao_, nota))
        throw Recusa(QStringLiteral("Já existe uma NOTA FISCAL cadastrada com este MODELO e o mesmo NÚMERO para este "
                                    "FORNECEDOR!"),
                     QStringLiteral("NUMERO"));
    if (vazioOuZeros(nota.codempresa))
        throw Recusa(QStringLiteral("Favor informar a empresa!"), QStringLiteral("CODEMPRESA"), QStringLiteral("Erro"));
    if (vazioOuZeros(nota.codfornecedor))
        throw Recusa(QStringLiteral("Favor informar o fornecedor!"), QStringLiteral("CODFORNECEDOR"),
                     QStringLiteral("Erro"));
    if (vazioOuZeros(nota.numero))
        throw Recusa(QStringLiteral("Favor informar o número da nota!"), QStringLiteral("NUMERO"), QStringLiteral("Erro"));
    // A transport note skips the comparison with the items. The panel takes the conference values
    // here because postar copies the panel back into the note, and older figures would otherwise
    // overwrite them.
    if (nota.transporte()) {
        painel.base_icms = nota.conf_baseicms;
        painel.valor_icms = nota.conf_valoricms;
        painel.ipi = nota.conf_ipi;
        painel.base_sub = nota.conf_basesub;
        painel.valor_sub = nota.conf_valorsub;
        painel.frete = nota.conf_frete;
        painel.especiais = nota.conf_item_especial;
        painel.seguro = nota.conf_seguro;
        painel.outras = nota.conf_outras;
        painel.produtos = nota.conf_totalprodutos;
        painel.total_nota = nota.conf_totalnota;
        return Postagem::Normal;
    }
    if (nota.total_nota.ehZero() || nota.total_produtos.ehZero())
        return d.pergunta(QStringLiteral("Erro"), QStringLiteral("Valor da Nota/Produtos zerado! Deseja prosseguir?"))
                   ? Postagem::Zerada
                   : Postagem::Parar;
    const Moeda dp = nota.total_produtos - nota.conf_totalprodutos;
    // Products adding up to 1000.10 against 1000.00 informed pass without a question; 1000.11
    // brings it up with the difference shown.
    if (alemDoDecimo(dp) &&
        !d.pergunta(QStringLiteral("Atenção"),
                    QStringLiteral("Foi alterado alguma Informação na Nota Fiscal de Entrada\rou há Inconsistência no "
                                   "valor total dos Produtos.\rPor isso, esta nota precisa ser gravada para sua "
                                   "finalização!\rDeseja prosseguir com a finalização?\r") +
                        diferenca(dp),
                    false))
        return Postagem::Parar;
    const Moeda di = nota.ipi - nota.conf_ipi;
    if (alemDoDecimo(di) &&
        !d.pergunta(QStringLiteral("Atenção"),
                    QStringLiteral("Houve inconsistência no valor total do IPI!\r") + diferenca(di) +
                        QStringLiteral("\rDeseja prosseguir com a finalização?"),
                    false))
        return Postagem::Parar;
    return Postagem::Normal;
}

void Compra::postar(Postagem p) {
    if (p == Postagem::Parar)
        return;
    // Read now because the mode is set to 2 at the end, and the movements need to know what it was
    // before.
    const bool alterada = vopcao_nfe == 2;
    // The work is done on a copy, so if the database refuses, the note on the screen keeps its
    // values and situation and can be posted again.
    NotaEntrada n = nota;
    n.situacao = Lancada;
    // In a normal posting the panel is what counts, and it overwrites both the totals and the
    // conference values. A note accepted as zeroed skips this and keeps its own figures.
    if (p == Postagem::Normal) {
        n.serie = core::somenteNumero(n.serie);
        n.total_nota = n.conf_totalnota = painel.total_nota;
        n.total_produtos = n.conf_totalprodutos = painel.produtos;
        n.conf_baseicms = painel.base_icms;
        n.conf_valoricms = painel.valor_icms;
        n.conf_basesub = painel.base_sub;
        n.conf_valorsub = painel.valor_sub;
        n.conf_frete = painel.frete;
        n.conf_seguro = painel.seguro;
        n.conf_outras = painel.outras;
        n.conf_item_especial = painel.especiais;
        n.conf_ipi = painel.ipi;
        if (n.transporte()) {
            // A transport note carries no ICMS base or amount to the books: its whole value apart
            // from the IPI goes to other operations, so 500.00 with no IPI gives 500.00 there.
            n.base_icms = n.valor_icms = n.icms_isento = {};
            n.icms_outras = painel.total_nota - painel.ipi;
        } else {
            n.base_icms = painel.base_icms;
            n.valor_icms = painel.valor_icms;
            // With neither ICMS nor substitution on the note, the products' value is booked as
            // exempt.
            if (painel.valor_icms.ehZero() && painel.valor_sub.ehZero())
                n.icms_isento = painel.produtos;
        }
        n.seguro = painel.seguro;
        n.outras = painel.outras;
        n.frete = painel.frete;
        n.item_especial_total = painel.especiais;
        n.ipi = painel.ipi;
    }
    core::postar(conexao_, [&] {
        const QList<ItemEntrada> comProduto = itensComProduto(conexao_, n.codigo);
        // All items are tested in a loop of their own, so one bad item stops the posting before
        // the first movement is touched.
        for (const ItemEntrada& i : comProduto)
            conferirItemDaPostagem(i);
        // An altered note dates its movements by the emission, a new one by the entry date.
        const QDateTime data(alterada ? n.data_emissao : n.data_lancamento, QTime(0, 0));
        std::vector<produtos::Movimento> novos;
        novos.reserve(size_t(comProduto.size()));
        for (const ItemEntrada& i : comProduto) {
            // a note posted with no value still moves the stock it brought in
            if (p == Postagem::Zerada && i.qtde == 0)
                continue;
            produtos::Movimento m = movimentoDe(n, i, alterada, data);
            // A new note goes straight to the list of inserts. On an altered note the update is
            // tried first, and an item with no movement yet, such as one added after the posting,
            // joins the inserts.
            if (!alterada || !atualizarMovimento(conexao_, m, i.importado()))
                novos.push_back(std::move(m));
        }
        produtos::gravarMovimentos(conexao_, econexao2_, std::move(novos));
        atualizarNota(conexao_, n);
        // Numbers the items 001, 002 and so on in the order they were read, closing the gaps that
        // deletions left. Items without a product are not in the list and keep their number.
        if (p == Postagem::Normal) {
            int k = 0;
            for (const ItemEntrada& i : comProduto)
                conexao_.preparada(QStringLiteral("update c000088 set ITEM = :I where CODIGO = :C"))
                    .param(QStringLiteral("I"), QStringLiteral("%1").arg(++k, 3, 10, QLatin1Char('0')))
                    .param(QStringLiteral("C"), i.codigo)
                    .executar();
        }
    });
    // Only now, with the write done, does the object take the posted note and move to altered
    // mode, so a second posting updates the movements instead of adding them again.
    nota = n;
    vopcao_nfe = 2;
}

void Compra::cancelar() {
    // A posted note is left alone. Mode 1 also covers a stored note reopened before its posting,
    // so cancelling deletes that one as well.
    if (vopcao_nfe != 1)
        return;
    excluirNota(conexao_, nota.codigo);
}

bool Compra::reconstruir() {
    // These fields identify the movements to read; without them the search could match nothing, so
    // it gives up with false.
    if (vazioOuZeros(nota.numero) || nota.codfornecedor.trimmed().isEmpty() || !nota.data_emissao.isValid())
        return false;
    struct Origem {
        QString codproduto, unidade, cst;
        double qtde = 0, aliquota = 0;
        Moeda unitario, desconto, total;
    };
    QList<Origem> origens;
    {
        // The cast drops the time of day, so movements stored with an hour still match the date.
        // The supplier is read from either column, as older rows keep it in CODCLIENTE.
        db::Consulta q(conexao_, QStringLiteral("select CODPRODUTO, QTDE, UNITARIO, DESCONTO, TOTAL, ALIQUOTA, UNIDADE, "
                                                "CST from c000032 where NUMERONOTA = :N and coalesce(nullif(CODFORNECEDOR, ''), CODCLIENTE) = :F and "
                                                "CUPOM_MODELO = :M and cast(DATA as date) = :D order by CODIGO"));
        q.param(QStringLiteral("N"), nota.numero)
            .param(QStringLiteral("F"), nota.codfornecedor)
            .param(QStringLiteral("M"), nota.modelo)
            .param(QStringLiteral("D"), nota.data_emissao);
        while (q.proxima())
            origens << Origem{q.texto(QStringLiteral("CODPRODUTO")), q.texto(QStringLiteral("UNIDADE")),
                              q.texto(QStringLiteral("CST")),        q.real(QStringLiteral("QTDE")),
                              q.real(QStringLiteral("ALIQUOTA")),    q.moeda(QStringLiteral("UNITARIO")),
                              q.moeda(QStringLiteral("DESCONTO")),   q.moeda(QStringLiteral("TOTAL"))};
    }
    if (origens.isEmpty())
        return false;
    // One code per movement found, drawn in a single block; the loop below pairs them by position.
    const QStringList codigos = core::codificaBloco(econexao2_, QStringLiteral("000032"), origens.size());
    QList<ItemEntrada> novos;
    for (int k = 0; k < origens.size(); ++k) {
        const Origem& o = origens[k];
        ItemEntrada i;
        i.codigo = i.codlancamento = codigos[k];
        i.data = nota.data_lancamento;
        i.codnota = nota.codigo;
        i.notafiscal = nota.numero;
        i.codfornecedor = nota.codfornecedor;
        i.cfop = nota.cfop;
        i.icms_retido = nota.conf_icmsretido > Moeda() ? QStringLiteral("S") : QStringLiteral("N");
        i.item = QStringLiteral("%1").arg(k + 1, 3, 10, QLatin1Char('0'));
        i.codproduto = o.codproduto;
        i.qtde = o.qtde;
        i.unitario = o.unitario;
        i.desconto = o.desconto;
        i.total = o.total;
        i.subtotal = o.total - o.desconto;
        i.icms_aliquota = o.aliquota;
        i.un_compra = o.unidade;
        // Movements may have been stored without a CST, and calculo_item compares these codes
        // exactly, so a blank becomes "000".
        i.cst = o.cst.trimmed().isEmpty() ? QStringLiteral("000") : o.cst;
        i.ipi_tipo = QStringLiteral("0.Não Tem IPI");
        novos << i;
    }
    vcodigo_item = codigos.last();
    core::postar(conexao_, [&] {
        // Only inserts: items the note already had stay beside the rebuilt ones.
        for (const ItemEntrada& i : novos)
            inserirItem(conexao_, i);
    });
    recarregarItens();
    return true;
}

void Compra::gerarDuplicatas(int quantidade) {
    // everything is checked before the earlier payables are deleted
    Moeda total;
    // The panel's total comes first and the conference total serves when the panel has none; a
    // note with neither cannot be split into instalments.
    if (painel.total_nota > Moeda())
        total = painel.total_nota;
    else if (nota.conf_totalnota > Moeda())
        total = nota.conf_totalnota;
    else
        throw Recusa(QStringLiteral("Esta nota fiscal não possue valor!"), {}, QStringLiteral("Erro"));
    caixa::LancamentoPagar l;
    l.emissao = nota.data_emissao;
    l.codfornecedor = nota.codfornecedor;
    l.codconta = nota.obs5.left(6);
    l.notafiscal = nota.numero;
    l.codnota = nota.codigo;
    // in cents, the remainder on the last: the instalments add up to the note
    l.prestacoes = caixa::gerarPrestacoes(nota.data_emissao, quantidade, nota.numero, nota.obs6, total);
    for (caixa::Prestacao& p : l.prestacoes)
        p.especie = QStringLiteral("DUPLICATA");
    // Drawn after the instalments exist, so there is one code for each of them.
    const QStringList codigos = core::codificaBloco(econexao2_, QStringLiteral("000046"), l.prestacoes.size());
    core::postar(conexao_, [&] {
        // During entry, generating again replaces the earlier payables of the note. Only rows in
        // situation 1 go, so paid ones, which have 2, remain. The delete shares the block with the
        // insert.
        if (vopcao_nfe == 1)
            conexao_.preparada(QStringLiteral("delete from c000046 where CODNOTA = :N and SITUACAO = 1"))
                .param(QStringLiteral("N"), nota.codigo)
                .executar();
        caixa::inserirContasPagar(conexao_, codigos, l);
    });
}

QList<caixa::ContaPagar> Compra::duplicatas() { return caixa::listarContasDaNota(conexao_, nota.codigo); }

namespace {
int situacaoDuplicata(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select SITUACAO from c000046 where CODIGO = :C"));
    q.param(QStringLiteral("C"), codigo);
    // A payable that is not found returns 0, which the callers treat as not paid.
    return q.proxima() ? static_cast<int>(q.inteiro(QStringLiteral("SITUACAO"))) : 0;
}
}  // namespace

bool Compra::excluirDuplicata(const QString& codigo, core::Dialogos& d) {
    // The situation is read from the table at this moment, since the list on the screen may date
    // from before a payment. The test comes before the question, so nobody confirms what would be
    // refused.
    if (situacaoDuplicata(conexao_, codigo) == 2)
        throw Recusa(QStringLiteral("Este documento já foi pago! Impossível prosseguir com a exclusao!"));
    if (!d.pergunta(QStringLiteral("Atenção"), QStringLiteral("Confirma e exclusão deste documento?"), true,
                    core::IconePergunta::Aviso))
        return false;
    caixa::excluirContaPagar(conexao_, codigo);
    return true;
}

void Compra::alterarDuplicata(const caixa::ContaPagar& c) {
    // Asks the database and not the record passed in, whose own situation could be out of date.
    if (situacaoDuplicata(conexao_, c.codigo) == 2)
        throw Recusa(QStringLiteral("Este documento já foi pago! Impossível prosseguir com a edição!"));
    caixa::alterarContaPagar(conexao_, c);
}

// Open during entry; once the note is posted, open only while it has no payables, so a second set
// is not generated beside the first.
bool Compra::faturamentoLiberado() { return vopcao_nfe == 1 || duplicatas().isEmpty(); }

}  // namespace compras
