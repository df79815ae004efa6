/*
 * Loads, totals, checks, saves, deletes and lists service orders: the header in c000051, its
 * services in c000053 and its products as kind-9 movements in c000032. An Ordem is edited in
 * memory, where changes to its service and product lists recompute the totals. gravar then checks
 * and numbers everything, writes inside core::postar, and only afterwards updates the object. Its
 * lida member, the header as last read or saved, decides between insert and update. Deletion works
 * from a freshly read row and reverses cash, instalments and stock in one posting. The list query
 * is built separately and handed to the caller with its parameters bound.
 */
#include "os/ordem_servico.h"

#include "cadastros/cliente.h"

#include "caixa/movimento_caixa.h"
#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/dialogos.h"
#include "core/logs.h"
#include "core/postagem.h"
#include "financeiro/parcelas.h"
#include "produtos/movimento_estoque.h"

#include <QSet>
#include <cmath>
#include <vector>

namespace os {

namespace {

// The columns of c000051 by kind, each bound to its field: one list serves the
// read, the insert and the update, so a column cannot be read and forgotten.
struct ColunaTexto {
    const char* nome;
    QString OrdemServico::*campo;
};
// An invalid QDateTime stands for a null column: ligar writes null for it, and lerLinha leaves the
// field untouched when the column is null.
struct ColunaData {
    const char* nome;
    QDateTime OrdemServico::*campo;
};
// Amounts have no null state here: ligar binds each one as it is, so an amount nobody filled in
// goes to the table as a value, not as null.
struct ColunaMoeda {
    const char* nome;
    Moeda OrdemServico::*campo;
};
// An empty optional is a null column, which keeps "not informed" apart from zero, for instance in
// KM_INICIAL.
struct ColunaInteiro {
    const char* nome;
    std::optional<int> OrdemServico::*campo;
};

// The macro builds the column name and the member pointer from one token, so TEXTO(SERIAL) gives
// "SERIAL" and &OrdemServico::SERIAL and the two cannot drift apart. A new column therefore needs
// a field of exactly the same name.
#define TEXTO(c) ColunaTexto{#c, &OrdemServico::c}
const ColunaTexto kTextos[] = {
    TEXTO(CODIGO), TEXTO(HORA), TEXTO(CODATENDENTE), TEXTO(TIPO), TEXTO(CODCLIENTE), TEXTO(SOLICITANTE),
    TEXTO(MARCA), TEXTO(MODELO), TEXTO(SERIAL), TEXTO(ATENDIMENTO), TEXTO(DEFEITO), TEXTO(OBS),
    TEXTO(DETECTADO), TEXTO(DETECTADO_HORA), TEXTO(DETECTADO_CODTECNICO), TEXTO(CODSETOR), TEXTO(SITUACAO),
    TEXTO(RETIRADO_POR), TEXTO(INTERVENCOES), TEXTO(CODVEICULO), TEXTO(CODTERCEIRO), TEXTO(TERCEIRO_CONTATO),
    TEXTO(TERCEIRO_OBS), TEXTO(CODCAIXA), TEXTO(CHASSI), TEXTO(COR), TEXTO(COMBUSTIVEL), TEXTO(DAV),
    TEXTO(DAV_ATUAL), TEXTO(CODFUN)};
#undef TEXTO
#define DATA_(c) ColunaData{#c, &OrdemServico::c}
const ColunaData kDatas[] = {DATA_(DATA), DATA_(DETECTADO_DATA), DATA_(CONCLUSAO_DATA), DATA_(CONCLUSAO_ENTREGUE)};
#undef DATA_
#define MOEDA(c) ColunaMoeda{#c, &OrdemServico::c}
const ColunaMoeda kMoedas[] = {
    MOEDA(SERVICO_SUBTOTAL), MOEDA(SERVICO_DESCONTO), MOEDA(SERVICO_TOTAL), MOEDA(PRODUTO_SUBTOTAL),
    MOEDA(PRODUTO_DESCONTO), MOEDA(PRODUTO_TOTAL), MOEDA(DESLOC_COMBUSTIVEL), MOEDA(DESLOC_REFEICAO),
    MOEDA(DESLOC_HOSPEDAGEM), MOEDA(DESLOC_TOTAL), MOEDA(TERCEIRO_VALOR), MOEDA(TERCEIRO_COMISSAO),
    MOEDA(TERCEIRO_TOTAL), MOEDA(SUBTOTAL), MOEDA(DESCONTO), MOEDA(ACRESCIMO), MOEDA(TOTAL), MOEDA(MEIO_DINHEIRO),
    MOEDA(MEIO_CHEQUEAV), MOEDA(MEIO_CHEQUEAP), MOEDA(MEIO_CARTAOCRED), MOEDA(MEIO_CARTAODEB), MOEDA(MEIO_CREDIARIO)};
#undef MOEDA
#define INTEIRO(c) ColunaInteiro{#c, &OrdemServico::c}
const ColunaInteiro kInteiros[] = {INTEIRO(ST),          INTEIRO(KM_INICIAL),          INTEIRO(KM_FINAL),
                                   INTEIRO(CUPOMFISCAL), INTEIRO(NUMERO_CUPOM_FISCAL), INTEIRO(DAV_IMPRESSO)};
#undef INTEIRO

// COMBUSTIVEL_NIVEL is an optional real and fits none of the four tables, so it is added by hand
// here, in ligar and in lerLinha. Another column of that kind has to be added in all three places.
QStringList nomesColunas() {
    QStringList n;
    for (const auto& c : kTextos)
        n << QLatin1String(c.nome);
    for (const auto& c : kDatas)
        n << QLatin1String(c.nome);
    for (const auto& c : kMoedas)
        n << QLatin1String(c.nome);
    for (const auto& c : kInteiros)
        n << QLatin1String(c.nome);
    n << QStringLiteral("COMBUSTIVEL_NIVEL");
    return n;
}

// Empty text is stored as null. A string of blanks is not empty and is stored as it is.
QVariant nulo(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// Binds one parameter per column, named after the column, which is what both the insert's marks
// and the update's "X = :X" pairs expect. CODIGO is bound too: the update leaves it out of the set
// list but uses it in its where clause.
void ligar(db::Consulta& q, const OrdemServico& o) {
    for (const auto& c : kTextos)
        q.param(QLatin1String(c.nome), nulo(o.*c.campo));
    for (const auto& c : kDatas)
        q.param(QLatin1String(c.nome), (o.*c.campo).isValid() ? QVariant(o.*c.campo) : QVariant());
    for (const auto& c : kMoedas)
        q.param(QLatin1String(c.nome), QVariant::fromValue(o.*c.campo));
    for (const auto& c : kInteiros)
        q.param(QLatin1String(c.nome), (o.*c.campo) ? QVariant(*(o.*c.campo)) : QVariant());
    q.param(QStringLiteral("COMBUSTIVEL_NIVEL"), o.COMBUSTIVEL_NIVEL ? QVariant(*o.COMBUSTIVEL_NIVEL) : QVariant());
}

// Returns nullopt when no row has this code, which callers take to mean the order was deleted. The
// select list comes from nomesColunas, so a column added to a table is fetched and assigned
// without touching this method.
std::optional<OrdemServico> lerLinha(db::Conexao& conexao, const QString& codigo) {
    db::Consulta q(conexao, QStringLiteral("select ") + nomesColunas().join(QStringLiteral(", ")) +
                                QStringLiteral(" from c000051 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    OrdemServico o;
    for (const auto& c : kTextos)
        o.*c.campo = q.texto(QLatin1String(c.nome));
    for (const auto& c : kDatas)
        if (!q.ehNulo(QLatin1String(c.nome)))
            o.*c.campo = q.dataHora(QLatin1String(c.nome));
    for (const auto& c : kMoedas)
        o.*c.campo = q.moeda(QLatin1String(c.nome));
    for (const auto& c : kInteiros)
        if (!q.ehNulo(QLatin1String(c.nome)))
            o.*c.campo = int(q.inteiro(QLatin1String(c.nome)));
    if (!q.ehNulo(QStringLiteral("COMBUSTIVEL_NIVEL")))
        o.COMBUSTIVEL_NIVEL = q.real(QStringLiteral("COMBUSTIVEL_NIVEL"));
    return o;
}

// Shared by conferirAlteracao, which refuses before editing, and prepararGravacao, which refuses
// at saving.
const QString kMsgFechada = QStringLiteral("Esta Ordem de Serviço está fechada! Impossível alterá-la");

// The row is no longer as this workstation read it: say what became of it.
[[noreturn]] void recusarAlteradaEmOutroTerminal(db::Conexao& conexao, const QString& codigo) {
    // The row is read again only to choose the message. Closed is tested before merely changed,
    // because a closed row also exists and would otherwise get the vaguer text; no row at all
    // means it was deleted.
    const auto atual = lerLinha(conexao, codigo);
    if (atual && atual->fechada())
        throw Recusa(QStringLiteral("Esta Ordem de Serviço foi fechada em outro terminal! Nada foi gravado."),
                     QStringLiteral("Atenção"), true);
    if (atual)
        throw Recusa(QStringLiteral("Esta Ordem de Serviço foi alterada em outro terminal! Nada foi gravado."),
                     QStringLiteral("Atenção"), true);
    throw Recusa(QStringLiteral("Esta Ordem de Serviço foi excluída em outro terminal! Nada foi gravado."),
                 QStringLiteral("Atenção"), true);
}

// What a kind-9 movement took, given back, and the movement deleted: grid stock
// returns to its grid row, a serial returns to stock with every sale column
// cleared. A movement whose product is gone is deleted without restoring anything.
void devolverProduto(db::Conexao& conexao, const ProdutoOS& p) {
    // The product row is only tested for existence. Without it both restoring steps are skipped,
    // but the delete at the end still runs.
    db::Consulta existe(conexao, QStringLiteral("select 1 from c000025 where CODIGO = :p"));
    existe.param(QStringLiteral("p"), p.CODPRODUTO);
    if (existe.proxima()) {
        existe.fechar();
        bool devolvido = false;
        // The grid is tried first, and devolvido becomes true only if a grid row was really
        // updated. A grid code whose row no longer exists therefore falls through to the serial.
        if (!p.CODGRADE.trimmed().isEmpty()) {
            db::Consulta g(conexao, QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) + :q "
                                                   "where CODIGO = :g"));
            g.param(QStringLiteral("q"), p.QTDE).param(QStringLiteral("g"), p.CODGRADE);
            devolvido = g.executar() > 0;
        }
        // The serial is found by product and serial text, since lerProdutos does not load
        // codigoSerial. SITUACAO 1 is the state escreverGravacao demands before selling a serial,
        // so this puts it up for sale again.
        if (!devolvido && !p.SERIAL.trimmed().isEmpty()) {
            db::Consulta s(conexao, QStringLiteral("update c000022 set SITUACAO = 1, CLIENTE = null, CODCLIENTE = null, "
                                                   "DATAVENDA = null, CODVENDA = null, PRECOVENDA = 0 "
                                                   "where CODPRODUTO = :p and SERIAL = :s"));
            s.param(QStringLiteral("p"), p.CODPRODUTO).param(QStringLiteral("s"), p.SERIAL);
            s.executar();
        }
    }
    // The movement kind is part of the condition, so a row of another kind under the same code is
    // left alone.
    db::Consulta d(conexao, QStringLiteral("delete from c000032 where CODIGO = :c and MOVIMENTO = 9"));
    d.param(QStringLiteral("c"), p.CODIGO);
    d.executar();
}

// A row belongs to the order only if its number, client and kind 9 all match, so callers pass the
// client stored on the order's row. The whole result is read into a list before returning, which
// lets excluir delete from c000032 while going through it.
QList<ProdutoOS> lerProdutos(db::Conexao& conexao, const QString& codigo, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CODPRODUTO, CODGRADE, SERIAL, UNIDADE, CST, QTDE, ALIQUOTA, "
                                           "UNITARIO, DESCONTO, ACRESCIMO, TOTAL from c000032 where CODNOTA = :n "
                                           "and CODCLIENTE = :c and MOVIMENTO = 9 order by CODIGO"));
    q.param(QStringLiteral("n"), codigo).param(QStringLiteral("c"), codcliente);
    QList<ProdutoOS> r;
    while (q.proxima()) {
        ProdutoOS p;
        p.CODIGO = q.texto(QStringLiteral("CODIGO"));
        p.CODPRODUTO = q.texto(QStringLiteral("CODPRODUTO"));
        p.CODGRADE = q.texto(QStringLiteral("CODGRADE"));
        p.SERIAL = q.texto(QStringLiteral("SERIAL"));
        p.UNIDADE = q.texto(QStringLiteral("UNIDADE"));
        p.CST = q.texto(QStringLiteral("CST"));
        p.QTDE = q.real(QStringLiteral("QTDE"));
        p.ALIQUOTA = q.real(QStringLiteral("ALIQUOTA"));
        p.UNITARIO = q.moeda(QStringLiteral("UNITARIO"));
        p.DESCONTO = q.moeda(QStringLiteral("DESCONTO"));
        p.ACRESCIMO = q.moeda(QStringLiteral("ACRESCIMO"));
        p.TOTAL = q.moeda(QStringLiteral("TOTAL"));
        r << p;
    }
    return r;
}

}  // namespace

// Gives an empty string when the client does not exist, so a deleted client does not stop a save
// or a deletion.
QString nomeCliente(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codcliente);
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}

// Starts a new order without writing its row. The code is taken from the numbering at once through
// econexao2, so it is known before the first save. lida stays empty, which is what makes that save
// an insert.
Ordem Ordem::incluir(db::Conexao& econexao2, const QDateTime& agora, bool veiculo) {
    Ordem o;
    o.veiculo = veiculo;
    o.ordem.CODIGO = core::codifica(econexao2, QStringLiteral("000051"));
    // Only the day is kept, at midnight; the time goes into HORA when the order is first saved.
    o.ordem.DATA = QDateTime(agora.date(), QTime(0, 0));
    o.ordem.SITUACAO = kAguardando;
    o.ordem.CUPOMFISCAL = 0;
    o.ordem.TIPO = QStringLiteral("INTERNA");
    o.ordem.ATENDIMENTO = QStringLiteral("AVULSO");
    return o;
}

// Returns nullopt if the order is gone. The totals are left as stored; they are recomputed on the
// next change to the lists or at saving.
std::optional<Ordem> Ordem::abrir(db::Conexao& conexao, const QString& codigo, bool veiculo) {
    auto linha = lerLinha(conexao, codigo);
    if (!linha)
        return std::nullopt;
    Ordem o;
    o.veiculo = veiculo;
    o.ordem = *linha;
    // The second copy stays as read while ordem is edited. prepararGravacao looks at it to know
    // whether the order was already closed, whatever the screen has changed in ordem.
    o.lida = *linha;
    db::Consulta s(conexao, QStringLiteral("select CODSERVICO, SERVICO, COMPLEMENTO, VALOR, CODTECNICO from c000053 "
                                           "where CODOS = :c"));
    s.param(QStringLiteral("c"), codigo);
    while (s.proxima()) {
        ServicoOS v;
        v.CODSERVICO = s.texto(QStringLiteral("CODSERVICO"));
        v.SERVICO = s.texto(QStringLiteral("SERVICO"));
        v.COMPLEMENTO = s.texto(QStringLiteral("COMPLEMENTO"));
        v.VALOR = s.moeda(QStringLiteral("VALOR"));
        v.CODTECNICO = s.texto(QStringLiteral("CODTECNICO"));
        o.servicos << v;
    }
    o.produtos = lerProdutos(conexao, codigo, linha->CODCLIENTE);
    return o;
}

// Rebuilds every total from the lists and the typed amounts, so calling it twice changes nothing.
// Services of 100 and 50 with a 10 discount give 140; products of 60 with no discount bring
// SUBTOTAL to 200; a surcharge of 5 and a discount of 15 give a TOTAL of 190.
void Ordem::totalizar() {
    OrdemServico& o = ordem;
    o.SERVICO_SUBTOTAL = Moeda();
    for (const ServicoOS& s : servicos)
        o.SERVICO_SUBTOTAL += s.VALOR;
    o.SERVICO_TOTAL = o.SERVICO_SUBTOTAL - o.SERVICO_DESCONTO;
    o.PRODUTO_SUBTOTAL = Moeda();
    for (const ProdutoOS& p : produtos)
        o.PRODUTO_SUBTOTAL += p.TOTAL;
    o.PRODUTO_TOTAL = o.PRODUTO_SUBTOTAL - o.PRODUTO_DESCONTO;
    o.DESLOC_TOTAL = o.DESLOC_COMBUSTIVEL + o.DESLOC_REFEICAO + o.DESLOC_HOSPEDAGEM;
    o.TERCEIRO_TOTAL = o.TERCEIRO_VALOR + o.TERCEIRO_COMISSAO;
    o.SUBTOTAL = o.SERVICO_TOTAL + o.PRODUTO_TOTAL + o.DESLOC_TOTAL;
    // The third-party total is computed for every order but enters the subtotal only on vehicle
    // orders.
    if (veiculo)
        o.SUBTOTAL += o.TERCEIRO_TOTAL;
    o.TOTAL = o.SUBTOTAL + o.ACRESCIMO - o.DESCONTO;
}

void Ordem::adicionarServico(const ServicoOS& s) {
    servicos << s;
    totalizar();
}

// The index must be a valid position in servicos; it is not checked here, nor in the two remove
// methods.
void Ordem::alterarServico(int indice, const ServicoOS& s) {
    servicos[indice] = s;
    totalizar();
}

void Ordem::removerServico(int indice) {
    servicos.removeAt(indice);
    totalizar();
}

void Ordem::adicionarProduto(const ProdutoOS& p) {
    produtos << p;
    totalizar();
}

// A product already saved has a movement and stock taken, so it is set aside for escreverGravacao
// to give back. One that was never saved touched no table and is simply dropped.
void Ordem::removerProduto(int indice) {
    const ProdutoOS p = produtos.takeAt(indice);
    if (!p.novo())
        produtosExcluidos << p;
    totalizar();
}

// Checks what can be judged without the database, and throws at the first failure; text made only
// of blanks counts as missing. An absent fuel level passes. 50 passes, 60 is refused because it
// leaves 10 when divided by 25, and the negated range test also refuses a NaN.
void Ordem::conferir() const {
    if (ordem.CODATENDENTE.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Não foi informado o atendente!"), QStringLiteral("Atenção"));
    if (ordem.CODCLIENTE.trimmed().isEmpty())
        throw Recusa(QStringLiteral("Não foi informado o cliente!"), QStringLiteral("Atenção"));
    for (const ServicoOS& s : servicos)
        if (s.CODSERVICO.trimmed().isEmpty() || s.SERVICO.trimmed().isEmpty())
            throw Recusa(QStringLiteral("Favor informar o serviço!"), QStringLiteral("Atenção"));
    // the vehicle screen's gauge moves in quarters
    if (const auto n = ordem.COMBUSTIVEL_NIVEL; n && !(*n >= 0 && *n <= 100 && std::fmod(*n, 25) == 0))
        throw Recusa(QStringLiteral("O nível de combustível deve ser 0, 25, 50, 75 ou 100!"), QStringLiteral("Atenção"));
}

// Works out all that will be written without changing this object or any order row. Checks come
// first and numbering last, so a refused save uses up no movement codes. Refusals from core are
// turned into Recusa, the type the rest of this code throws.
Ordem::Gravacao Ordem::prepararGravacao(db::Conexao& conexao, const QString& hora, db::Conexao* econexao2) const {
    conferir();
    // what no screen sends and the stock would keep: figures past the columns
    // (the totals are summed from them next), a product that is not there
    try {
        // Amounts are gathered with a label so that one call checks them all and a refusal can
        // name the item at fault.
        std::vector<core::CampoValor> valores;
        for (const ServicoOS& s : servicos)
            valores.push_back({QStringLiteral("serviço %1").arg(s.CODSERVICO), s.VALOR});
        for (const ProdutoOS& p : produtos) {
            const QString nome = QStringLiteral("produto %1").arg(p.CODPRODUTO);
            core::conferirQuantidade(p.QTDE, QStringLiteral("do ") + nome);
            for (const Moeda v : {p.UNITARIO, p.DESCONTO, p.ACRESCIMO, p.TOTAL})
                valores.push_back({nome, v});
        }
        for (const Moeda v : {ordem.SERVICO_DESCONTO, ordem.PRODUTO_DESCONTO, ordem.DESLOC_COMBUSTIVEL,
                              ordem.DESLOC_REFEICAO, ordem.DESLOC_HOSPEDAGEM, ordem.TERCEIRO_VALOR,
                              ordem.TERCEIRO_COMISSAO, ordem.DESCONTO, ordem.ACRESCIMO})
            valores.push_back({QStringLiteral("O.S."), v});
        core::conferirValores(valores);
        // a product added now must exist; one saved before keeps its movement even if deleted since
        QSet<QString> vistos;
        // Each product code is looked up once: three new lines of the same product cost one query.
        // Lines already saved are skipped.
        for (const ProdutoOS& p : produtos)
            if (p.novo() && !vistos.contains(p.CODPRODUTO)) {
                vistos.insert(p.CODPRODUTO);
                core::exigirCodigo(conexao, "c000025", p.CODPRODUTO, "Produto");
            }
    } catch (const core::RecusaPostagem& e) {
        throw Recusa(e.texto(), QStringLiteral("Atenção"));
    }
    // This judges the state as last read. A closing made on another workstation since then is
    // caught by the update's where clause in escreverGravacao.
    if (lida && lida->fechada())
        throw Recusa(kMsgFechada, QStringLiteral("Atenção"));
    Gravacao g;
    // The method is const, so totals are recomputed on a copy. This also picks up discounts and
    // other amounts set directly in ordem since the last totalizar.
    Ordem copia = *this;
    try {
        copia.totalizar();
        core::conferirValores({{QStringLiteral("subtotal"), copia.ordem.SUBTOTAL},
                               {QStringLiteral("total"), copia.ordem.TOTAL}});
    } catch (const core::RecusaPostagem& e) {
        throw Recusa(e.texto(), QStringLiteral("Atenção"));
    } catch (const std::overflow_error&) {
        // figures each within range whose sum is not
        throw Recusa(QStringLiteral("O valor de total da O.S. está fora do limite aceito!"), QStringLiteral("Atenção"));
    }
    g.o = copia.ordem;
    g.servicos = copia.servicos;
    g.produtos = copia.produtos;
    OrdemServico& o = g.o;
    // ST is derived from SITUACAO at each save: executing gives kStExecutando and anything else
    // kStAguardando. A value set by hand in ST is overwritten.
    o.ST = o.SITUACAO == kExecutando ? kStExecutando : kStAguardando;
    // The opening time is set on the first save only; later saves keep the one read.
    if (!lida)
        o.HORA = hora;
    // A vehicle order stores its subtotal as TOTAL, so ACRESCIMO and DESCONTO do not enter it. The
    // replacement comes after the range checks, which look at the figure from totalizar. Other
    // orders get the fixed COR "NAO".
    if (veiculo)
        o.TOTAL = o.SUBTOTAL;
    else
        o.COR = QStringLiteral("NAO");

    // novos holds positions in the product list, not products. With a saved line at 0 and new ones
    // at 1 and 2 it is {1, 2}, and codigosNovos[0] then belongs to position 1.
    for (int i = 0; i < g.produtos.size(); ++i)
        if (g.produtos[i].novo())
            g.novos << i;
    if (!g.novos.isEmpty()) {
        // The numbering connection may be null as long as no product is new.
        if (!econexao2)
            throw core::Erro(QStringLiteral("Sem conexão para numerar os produtos da O.S."));
        g.codigosNovos = core::codificaBloco(*econexao2, QStringLiteral("000032"), int(g.novos.size()));
    }
    // The name is used only when a serial is marked as sold, so the query is skipped when there
    // are no new products.
    g.cliente = g.novos.isEmpty() ? QString() : nomeCliente(conexao, o.CODCLIENTE);
    return g;
}

// Runs inside core::postar and changes tables only, never this object. The header goes first
// because its update is the test that the order may still be written; services, returned products
// and new products follow only if it passes.
void Ordem::escreverGravacao(db::Conexao& conexao, db::Conexao* econexao2, const Gravacao& g) const {
    const OrdemServico& o = g.o;
    const QStringList colunas = nomesColunas();
    if (!lida) {
        QStringList marcas;
        for (const QString& c : colunas)
            marcas << QLatin1Char(':') + c;
        db::Consulta q(conexao, QStringLiteral("insert into c000051 (%1) values (%2)")
                                    .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))));
        ligar(q, o);
        q.executar();
    } else {
        // CODIGO identifies the row and is therefore not among the columns set.
        QStringList sets;
        for (const QString& c : colunas)
            if (c != QLatin1String("CODIGO"))
                sets << c + QStringLiteral(" = :") + c;
        // closed or deleted on another workstation since it was read: nothing is written
        db::Consulta q(conexao, QStringLiteral("update c000051 set %1 where CODIGO = :CODIGO and coalesce(ST, 0) <> 4 "
                                               "and SITUACAO is distinct from 'FECHADA'")
                                    .arg(sets.join(QStringLiteral(", "))));
        ligar(q, o);
        // No row updated means the order is closed or gone, and the call throws, so nothing below
        // runs.
        if (q.executar() == 0)
            recusarAlteradaEmOutroTerminal(conexao, o.CODIGO);
    }
    // Services are replaced as a whole rather than compared: the old rows are deleted and the
    // current list inserted, which covers additions, changes and removals alike.
    db::Consulta d(conexao, QStringLiteral("delete from c000053 where CODOS = :c"));
    d.param(QStringLiteral("c"), o.CODIGO);
    d.executar();
    db::Consulta& s = conexao.preparada(
        QStringLiteral("insert into c000053 (CODOS, CODSERVICO, SERVICO, COMPLEMENTO, VALOR, CODTECNICO, DATA, "
                       "CODCLIENTE) values (:CODOS, :CODSERVICO, :SERVICO, :COMPLEMENTO, :VALOR, :CODTECNICO, "
                       ":DATA, :CODCLIENTE)"));
    // One prepared statement serves all the rows, so every parameter is bound again on each pass,
    // nulls included. Descriptions and complements are cut to 50 characters.
    for (const ServicoOS& v : g.servicos) {
        s.param(QStringLiteral("CODOS"), o.CODIGO)
            .param(QStringLiteral("CODSERVICO"), v.CODSERVICO)
            .param(QStringLiteral("SERVICO"), v.SERVICO.left(50))
            .param(QStringLiteral("COMPLEMENTO"), nulo(v.COMPLEMENTO.left(50)))
            .param(QStringLiteral("VALOR"), QVariant::fromValue(v.VALOR))
            .param(QStringLiteral("CODTECNICO"), nulo(v.CODTECNICO))
            .param(QStringLiteral("DATA"), o.DATA.isValid() ? QVariant(o.DATA) : QVariant())
            .param(QStringLiteral("CODCLIENTE"), nulo(o.CODCLIENTE))
            .executar();
    }
    // Returns come before sales. If a serial is removed and added again in the same edit, this
    // sets it back to SITUACAO 1, without which the sale below would find no row and refuse the
    // save.
    for (const ProdutoOS& p : produtosExcluidos)
        devolverProduto(conexao, p);

    std::vector<produtos::Movimento> movimentos;
    // k walks novos and codigosNovos together, while g.novos[k] is the position in the product
    // list. Lines saved earlier are not visited, so their stock is not taken twice.
    for (int k = 0; k < g.novos.size(); ++k) {
        const ProdutoOS& p = g.produtos[g.novos[k]];
        produtos::Movimento m;
        m.codigo = g.codigosNovos[k];
        m.codnota = o.CODIGO;
        m.codproduto = p.CODPRODUTO;
        m.unitario = p.UNITARIO;
        m.total = p.TOTAL;
        m.data = o.DATA;
        m.codcliente = o.CODCLIENTE;
        m.movimento = 9;
        m.codgrade = p.CODGRADE;
        m.serial = p.SERIAL;
        m.unidade = p.UNIDADE;
        m.qtde = p.QTDE;
        m.cst = p.CST;
        m.aliquota = p.ALIQUOTA;
        movimentos.push_back(m);
        // The quantity is taken from the grid row with no check that enough is left, so ESTOQUE
        // may go below zero.
        if (!p.CODGRADE.isEmpty()) {
            db::Consulta gr(conexao, QStringLiteral("update c000021 set ESTOQUE = coalesce(ESTOQUE, 0) - :q "
                                                    "where CODIGO = :g"));
            gr.param(QStringLiteral("q"), p.QTDE).param(QStringLiteral("g"), p.CODGRADE);
            gr.executar();
        }
        // codigoSerial is the key of the serial's own row. It is filled only on a line that still
        // has to sell its serial, and concluirGravacao clears it afterwards.
        if (!p.codigoSerial.isEmpty()) {
            // only a serial still in stock is sold; another desk may have sold it meanwhile
            db::Consulta v(conexao, QStringLiteral("update c000022 set SITUACAO = 2, CLIENTE = :cliente, "
                                                   "CODCLIENTE = :codcliente, DATAVENDA = :data, CODVENDA = :os, "
                                                   "PRECOVENDA = :preco where CODIGO = :c and CODPRODUTO = :p "
                                                   "and SITUACAO = 1"));
            v.param(QStringLiteral("cliente"), nulo(g.cliente.left(80)))
                .param(QStringLiteral("codcliente"), o.CODCLIENTE)
                .param(QStringLiteral("data"), o.DATA.isValid() ? QVariant(o.DATA) : QVariant())
                .param(QStringLiteral("os"), o.CODIGO)
                .param(QStringLiteral("preco"), QVariant::fromValue(p.UNITARIO))
                .param(QStringLiteral("c"), p.codigoSerial)
                .param(QStringLiteral("p"), p.CODPRODUTO);
            if (v.executar() == 0)
                throw Recusa(QStringLiteral("O número de série %1 não está mais em estoque! Nada foi gravado.")
                                 .arg(p.SERIAL),
                             QStringLiteral("Atenção"), true);
        }
    }
    // There are movements only if there were new products, and prepararGravacao refuses those
    // without econexao2, so the pointer it was given is not null here.
    if (!movimentos.empty())
        produtos::gravarMovimentos(conexao, *econexao2, std::move(movimentos));
}

// Must run only after the posting has succeeded. With lida filled the next save becomes an update,
// and emptying produtosExcluidos keeps the same products from being returned to stock again.
void Ordem::concluirGravacao(const Gravacao& g) {
    ordem = g.o;
    lida = g.o;
    servicos = g.servicos;
    // The positions were taken from a copy of this same list, so produtos must not change between
    // prepararGravacao and this point.
    for (int k = 0; k < g.novos.size(); ++k) {
        produtos[g.novos[k]].CODIGO = g.codigosNovos[k];
        produtos[g.novos[k]].codigoSerial.clear();
    }
    produtosExcluidos.clear();
}

// If preparing or posting throws, concluirGravacao is not reached and the object keeps its edits
// and its list of removed products, so the user can correct the order and save again.
void Ordem::gravar(db::Conexao& conexao, const QString& hora, db::Conexao* econexao2) {
    const Gravacao g = prepararGravacao(conexao, hora, econexao2);
    core::postar(conexao, [&] { escreverGravacao(conexao, econexao2, g); });
    concluirGravacao(g);
}

// Judges the record it is given without querying the table, so it suits the moment before editing
// starts; saving checks the row itself.
void conferirAlteracao(const OrdemServico& o) {
    if (o.fechada())
        throw Recusa(kMsgFechada, QStringLiteral("Atenção"));
}

// Returns false only when the user declines the date question; other refusals are thrown, and true
// means the order is gone. Questions, account lookups and numbering are all done before the
// posting starts, so no transaction waits for an answer on screen.
bool excluir(const ContextoExclusao& c, const QString& codigo) {
    // A missing callback counts as access denied.
    if (!c.autenticar || !c.autenticar(QStringLiteral("Excluir O.S."), 4))
        throw Recusa(QStringLiteral("Desculpe! Seu acesso não foi autorizado!"), QStringLiteral("Aviso"), true);
    const auto lida = lerLinha(c.conexao, codigo);
    if (!lida)
        throw Recusa(QStringLiteral("Esta Ordem de Serviço foi excluída em outro terminal! Nada foi gravado."),
                     QStringLiteral("Atenção"), true);
    const OrdemServico& o = *lida;

    // The order's own desk for its rows; the user's desk stays the user's.
    const QString codigoCaixa = o.CODCAIXA.trimmed().isEmpty() ? c.caixaAtual : o.CODCAIXA;
    const auto caixa = caixa::lerCaixa(c.conexao, codigoCaixa);
    bool lancarNoCaixa = true;
    // A closed order can be reversed in the cash only while its desk is still on the day it was
    // concluded. Concluded on the 10th with the desk now on the 11th, it can still be deleted if
    // the user agrees, but no cash rows are written.
    if (o.ST == kStFechada && caixa && o.CONCLUSAO_DATA.date() != caixa->data) {
        if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                       QStringLiteral("Esta O.S. não foi feita nesta data! Não será possível fazer "
                                                      "lançamento no caixa. Deseja continuar?"),
                                       false, core::IconePergunta::Aviso))
            return false;
        lancarNoCaixa = false;
    }
    // The text field COMBUSTIVEL doubles as a flag: "CAIXA_NAO" marks an order kept out of the
    // cash, so a closed desk does not block its deletion and no reversals are prepared.
    const bool semCaixa = o.COMBUSTIVEL == QLatin1String("CAIXA_NAO");
    // A closed desk refuses the deletion even when the user has just agreed to go on without cash
    // rows.
    if (!semCaixa && caixa && caixa->situacao == caixa::Fechado)
        throw Recusa(QStringLiteral("O caixa que efetuou esta venda está fechado! Impossível efetuar o cancelamento!"),
                     QStringLiteral("Atenção"), true);

    const QString cliente = nomeCliente(c.conexao, o.CODCLIENTE);
    std::vector<caixa::Lancamento> lancamentos;
    if (!semCaixa && lancarNoCaixa) {
        // A desk that cannot be found matters only here, where rows have to be posted to it.
        if (!caixa)
            throw Recusa(QStringLiteral("Caixa %1 não encontrado!").arg(codigoCaixa), QStringLiteral("Atenção"), true);
        const QString av = caixa::contaConfigurada(c.conexao, caixa::ContaConfig::OrdemServicoAvista);
        const QString ap = caixa::contaConfigurada(c.conexao, caixa::ContaConfig::OrdemServicoAprazo);
        const QString historico = QStringLiteral("CANCELAMENTO O.S. No. ") + o.CODIGO + QStringLiteral(" - ") + cliente;
        // One entry per means of payment, with its movement kind and account. conta is a reference
        // to av or ap, so those two strings must live as long as this array.
        const struct {
            Moeda valor;
            int movimento;
            const QString& conta;
        } meios[] = {{o.MEIO_DINHEIRO, 18, av},  {o.MEIO_CHEQUEAV, 20, av},  {o.MEIO_CHEQUEAP, 21, ap},
                     {o.MEIO_CARTAOCRED, 22, ap}, {o.MEIO_CARTAODEB, 23, ap}, {o.MEIO_CREDIARIO, 19, ap}};
        for (const auto& m : meios) {
            if (m.valor.ehZero())
                continue;
            // only the cash row leaves the drawer (SAIDA); the others carry the signed value alone
            const Moeda saida = m.movimento == 18 ? m.valor : Moeda();
            // For 100 in cash and 50 on credit card, two rows result: one with 100 going out and a
            // value of -100, the other with nothing going out and a value of -50. Means with zero
            // produce no row.
            caixa::Lancamento l = caixa::lancamentoNoCaixa(*caixa, m.movimento, Moeda(), saida, -m.valor,
                                                           m.conta, historico);
            l.codcaixa = caixa->codigo;
            lancamentos.push_back(l);
        }
        const QStringList codigos = core::codificaBloco(c.econexao2, QStringLiteral("000044"), int(lancamentos.size()));
        for (size_t i = 0; i < lancamentos.size(); ++i)
            lancamentos[i].codigo = codigos[int(i)];
    }

    core::postar(c.conexao, [&] {
        // first: the row must still be there in the state read, or the reversals
        // worked out from it would be wrong
        db::Consulta d(c.conexao, QStringLiteral("delete from c000051 where CODIGO = :c and coalesce(ST, 0) = :st "
                                                 "and coalesce(SITUACAO, '') = :s"));
        // A null ST is read as an empty optional and compared as 0, matching the coalesce in the
        // statement, so an order that never had a state can still be deleted.
        d.param(QStringLiteral("c"), o.CODIGO)
            .param(QStringLiteral("st"), o.ST.value_or(0))
            .param(QStringLiteral("s"), o.SITUACAO);
        if (d.executar() == 0)
            recusarAlteradaEmOutroTerminal(c.conexao, o.CODIGO);

        if (!lancamentos.empty())
            caixa::inserirLancamentos(c.conexao, lancamentos);

        // The codes are gathered first and the query ends with its block, so the deletes below do
        // not run on a table still being read.
        QStringList parcelas;
        {
            db::Consulta p(c.conexao, QStringLiteral("select CODIGO from c000049 where CODVENDA = :v order by CODIGO"));
            // The order's instalments are kept under its code followed by "s": order 000123 has
            // CODVENDA "000123s".
            p.param(QStringLiteral("v"), o.CODIGO + QLatin1Char('s'));
            while (p.proxima())
                parcelas << p.texto(QStringLiteral("CODIGO"));
        }
        for (const QString& parcela : parcelas) {
            // A single receipt on any instalment refuses the whole deletion. By then the order,
            // the cash rows and earlier instalments may already have been written to, so this
            // check has to stay inside the posting.
            db::Consulta r(c.conexao, QStringLiteral("select first 1 1 from c000050 where CODCONTA = :c"));
            r.param(QStringLiteral("c"), financeiro::contaDoRecibo(parcela));
            if (r.proxima())
                throw Recusa(QStringLiteral("Esta venda possue prestações que foram efetuados recebimentos! "
                                            "Impossível continuar com o cancelamento!"),
                             QStringLiteral("Atenção"), true);
            r.fechar();
            db::Consulta e(c.conexao, QStringLiteral("delete from c000049 where CODIGO = :c"));
            e.param(QStringLiteral("c"), parcela);
            e.executar();
        }

        // This reads by the order's number and client from c000032, so it does not need the
        // c000051 row deleted above.
        for (const ProdutoOS& p : lerProdutos(c.conexao, o.CODIGO, o.CODCLIENTE))
            devolverProduto(c.conexao, p);

        // The services go with their order (they would otherwise stay behind
        // pointing at a code no order has).
        db::Consulta s(c.conexao, QStringLiteral("delete from c000053 where CODOS = :c"));
        s.param(QStringLiteral("c"), o.CODIGO);
        s.executar();
    });
    // Logged only once the posting has returned, so a refused deletion leaves no entry saying it
    // was done.
    core::logUC(c.conn, c.idUC, QStringLiteral("Excluiu OS Nr: ") + o.CODIGO + QStringLiteral(" Cliente: ") + cliente,
                3);
    return true;
}

}  // namespace os

namespace os {

// Builds the list query and returns it with its parameters bound, leaving the reading to the
// caller. The filter's values go in as parameters; the sort column is joined into the text, but
// comes from the fixed names below.
std::unique_ptr<db::Consulta> consultaLista(db::Conexao& conexao, const FiltroLista& filtro, OrdemLista ordem) {
    QString colunaOrdem;
    switch (ordem) {
    case OrdemLista::Codigo: colunaOrdem = QStringLiteral("o.CODIGO"); break;
    case OrdemLista::CupomFiscal: colunaOrdem = QStringLiteral("o.NUMERO_CUPOM_FISCAL"); break;
    case OrdemLista::Abertura: colunaOrdem = QStringLiteral("o.DATA"); break;
    case OrdemLista::Conclusao: colunaOrdem = QStringLiteral("o.CONCLUSAO_DATA"); break;
    case OrdemLista::Cliente: colunaOrdem = QStringLiteral("o.CODCLIENTE"); break;
    case OrdemLista::Total: colunaOrdem = QStringLiteral("o.TOTAL"); break;
    case OrdemLista::Serial: colunaOrdem = QStringLiteral("o.SERIAL"); break;
    }
    const bool todas = filtro.situacao == QLatin1String("TODAS");
    // Only the first six characters count, so a text such as "000123 - NAME" filters by 000123.
    // Blank text means no client filter.
    const QString cliente = filtro.cliente.left(6).trimmed();
    // The whole period (the screen's default) would have the engine mark
    // every order of the date index before reading any: the dates are then
    // compared row by row (an order with no date still left out), and the
    // situation's index or the order's key picks the rows.
    const bool todoPeriodo = filtro.de <= QDate(1, 1, 1) && filtro.ate >= QDate(9999, 1, 1);
    // Adding zero keeps the value but turns the column into an expression, which the date index
    // cannot serve.
    const QString data = todoPeriodo ? QStringLiteral("o.DATA + 0") : QStringLiteral("o.DATA");
    // The left join keeps orders whose client no longer exists; their NOME comes back null.
    QString sql = QStringLiteral("select o.ST, o.CODIGO, o.NUMERO_CUPOM_FISCAL, o.DATA, o.CONCLUSAO_DATA, c.NOME, "
                                 "o.TOTAL, o.SERIAL, o.SITUACAO, o.CODCLIENTE from c000051 o "
                                 "left join c000007 c on c.CODIGO = o.CODCLIENTE "
                                 "where %1 >= :de and %1 < :ate")
                      .arg(data);
    // The filter is a prefix, so "ABERTA" also brings any situation that begins with that word.
    if (!todas)
        sql += QStringLiteral(" and o.SITUACAO starting with :situacao");
    if (!cliente.isEmpty())
        sql += QStringLiteral(" and o.CODCLIENTE = :cliente");
    // The code breaks ties, so a block read later continues where the last
    // ended. The open orders, which the history does not grow, are sorted by
    // code rather than found along the key's index, which the engine would
    // walk over every order to keep its order; the closed ones, most of the
    // history, fill a block along it at once.
    const bool abertas = filtro.situacao.startsWith(QLatin1String("ABERTA"));
    // Sorting by total gives "o.TOTAL, o.CODIGO". Sorting by code needs no tie-break and gives
    // "o.CODIGO", or "o.CODIGO || ''" for open orders, where joining an empty string keeps the
    // value but rules out the key's index.
    sql += QStringLiteral(" order by ") +
           (ordem != OrdemLista::Codigo ? colunaOrdem + QStringLiteral(", o.CODIGO")
            : abertas                   ? QStringLiteral("o.CODIGO || ''")
                                        : QStringLiteral("o.CODIGO"));
    auto q = std::make_unique<db::Consulta>(conexao, sql);
    q->param(QStringLiteral("de"), QDateTime(filtro.de, QTime(0, 0)));
    // The end is the midnight after the last day, compared with "<", so the whole of that day is
    // included: from the 10th to the 10th reads from the 10th at 00:00 up to, but not including,
    // the 11th at 00:00.
    q->param(QStringLiteral("ate"), QDateTime(filtro.ate.addDays(1), QTime(0, 0)));
    if (!todas)
        q->param(QStringLiteral("situacao"), filtro.situacao);
    if (!cliente.isEmpty())
        q->param(QStringLiteral("cliente"), cliente);
    return q;
}

std::optional<QString> textoCliente(db::Conexao& conexao, const QString& digitado) {
    return cadastros::textoCliente(conexao, digitado);
}

// Only 1 and 3 have an order screen. Any other value throws instead of falling back to one of
// them, so a caller that asks first creates no order of the wrong kind.
bool ramoDeVeiculo(int ramo) {
    if (ramo == 1)
        return false;
    if (ramo == 3)
        return true;
    throw Recusa(QStringLiteral("Não há tela de Ordem de Serviço para o ramo de atividade desta empresa! "
                                "Nenhuma O.S. foi incluída."),
                 QStringLiteral("Atenção"));
}

}  // namespace os
