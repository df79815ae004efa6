// Stock movements: the kind table, the signing rule and the writers of c000032.
#include "produtos/movimento_estoque.h"

#include "core/codigos.h"
#include "core/conferencia_postagem.h"
#include "core/erro.h"
#include "core/postagem.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <memory>

namespace produtos {

namespace {

// The name is kept as UTF-8 bytes, which is why nomeMovimento converts it with fromUtf8.
struct Tipo {
    int codigo;
    const char* nome;
    Direcao direcao;
};

// The one table of kinds: names as every list shows them, and the direction
// that both the signing rule and the entries/exits lists follow.
const std::array<Tipo, 22> kTipos{{
    {0, "IMPLANTAÇÃO DE SALDO", Direcao::Entrada},
    {1, "COMPRA", Direcao::Entrada},
    {2, "VENDA", Direcao::Saida},
    {3, "DEVOLUÇÃO DE COMPRA", Direcao::Saida},
    {4, "OUTRAS SAÍDAS", Direcao::Saida},
    {5, "BAIXA DE SERIAL", Direcao::Saida},
    {6, "EXCLUSÃO SERIAL", Direcao::Saida},
    {7, "DEVOLUÇÃO DE VENDA", Direcao::Entrada},
    {8, "RETORNO SERIAL", Direcao::Entrada},
    {9, "VENDA EM O.S", Direcao::Saida},
    {10, "ACERTO ESTOQUE", Direcao::Entrada},  // the quantity carries its own sign
    {11, "BAIXA MATÉRIA-PRIMA", Direcao::Saida},
    {12, "ESTORNA MATÉRIA-PRIMA", Direcao::Entrada},
    {13, "ENTRADA PRODUTO ACABADO", Direcao::Entrada},
    {14, "ESTORNA PRODUTO ACABADO", Direcao::Saida},
    {15, "BAIXA PARA RENTABILIDADE", Direcao::Saida},
    {16, "ENTRADA DA RENTABILIDADE", Direcao::Entrada},
    {17, "INSTALAÇÃO", Direcao::Saida},
    {18, "GARANTIA DE SERVIÇO", Direcao::Saida},
    {19, "SAIDA PARA OFICINA", Direcao::Saida},
    {20, "DOAÇÃO", Direcao::Saida},
    {99, "SAÍDA SEM BAIXAR ESTOQUE", Direcao::Nenhuma},
}};

// Null for a kind outside the table. Each caller has its own answer to that: nullopt, an empty
// name, or the value already filled in.
const Tipo* tipo(int movimento) {
    for (const Tipo& t : kTipos)
        if (t.codigo == movimento)
            return &t;
    return nullptr;
}

// Every column of c000032 a writer may name; the SQL is built from these only.
const QStringList kColunas{
    QStringLiteral("CODIGO"), QStringLiteral("CODNOTA"), QStringLiteral("CODPRODUTO"), QStringLiteral("UNITARIO"),
    QStringLiteral("TOTAL"), QStringLiteral("ICMS"), QStringLiteral("IPI"), QStringLiteral("CFOP"),
    QStringLiteral("DATA"), QStringLiteral("NUMERONOTA"), QStringLiteral("CODCLIENTE"), QStringLiteral("DESCONTO"),
    QStringLiteral("ACRESCIMO"), QStringLiteral("MOVIMENTO"), QStringLiteral("CODVENDEDOR"), QStringLiteral("CODGRADE"),
    QStringLiteral("SERIAL"), QStringLiteral("UNIDADE"), QStringLiteral("QTDE"), QStringLiteral("VALOR_ICMS"),
    QStringLiteral("ICMS_REDUZIDO"), QStringLiteral("BASE_CALCULO"), QStringLiteral("VALOR_IPI"),
    QStringLiteral("SITUACAO"), QStringLiteral("ECF_SERIE"), QStringLiteral("ECF_CAIXA"), QStringLiteral("CODALIQUOTA"),
    QStringLiteral("CUPOM_NUMERO"), QStringLiteral("CUPOM_MODELO"), QStringLiteral("CUPOM_ITEM"),
    QStringLiteral("ALIQUOTA"), QStringLiteral("CST"), QStringLiteral("LOTE_FABRICACAO"),
    QStringLiteral("MOVIMENTO_ESTOQUE"), QStringLiteral("LANCADO"), QStringLiteral("VENCIMENTO"),
    QStringLiteral("CODBARRA"), QStringLiteral("MARGEM_DESCONTO"), QStringLiteral("CREDITO_ICMS"), QStringLiteral("PIS"),
    QStringLiteral("COFINS"), QStringLiteral("LOJA"), QStringLiteral("CODSUBGRUPO"), QStringLiteral("TIPO"),
    QStringLiteral("CODUSUARIO"), QStringLiteral("ORIGEM"), QStringLiteral("DESTINO"), QStringLiteral("PRODUTO"),
    QStringLiteral("CODFILIAL"), QStringLiteral("CODFORNECEDOR"), QStringLiteral("CONTROLE")};

// Kinds without a direction are listed with the exits, so 99 shows up there although its stock
// movement is 0. The entries come out as 0, 1, 7, 8, 10, 12, 13 and 16, in table order.
QList<int> movimentos(Direcao d) {
    QList<int> r;
    for (const Tipo& t : kTipos)
        if (t.direcao == d || (d == Direcao::Saida && t.direcao == Direcao::Nenhuma))
            r << t.codigo;
    return r;
}

// The columns every row fills, in the order their values are bound.
constexpr const char* kFixas[] = {"CODIGO", "CODNOTA", "CODPRODUTO", "UNITARIO", "TOTAL", "DATA", "NUMERONOTA",
                                  "CODCLIENTE", "MOVIMENTO", "CODVENDEDOR", "CODGRADE", "SERIAL", "UNIDADE", "QTDE",
                                  "MOVIMENTO_ESTOQUE", "CST", "ALIQUOTA", "CUPOM_NUMERO", "CUPOM_MODELO", "CUPOM_ITEM",
                                  "ECF_SERIE", "ECF_CAIXA", "LOTE_FABRICACAO"};

// An exact, case-sensitive match, like the check against kColunas.
bool ehFixa(const QString& coluna) {
    for (const char* f : kFixas)
        if (coluna == QLatin1String(f))
            return true;
    return false;
}

// Rows with the same columns share one statement, prepared once for the
// connection, its values bound by position; the columns are checked again
// only when a row names other ones than the row before.
void inserir(db::Conexao& conexao, const std::vector<Movimento>& linhas) {
    // Null until the first row, which therefore always builds a statement; with no rows nothing is
    // run.
    db::Consulta* q = nullptr;
    QStringList chaves;        // the columns of `outros` of the row before, in its order
    std::vector<bool> extras;  // which of them are bound after the named ones
    for (const Movimento& m : linhas) {
        // Order counts as well as names, because values are bound by position: a row with LOJA,
        // TIPO followed by one with TIPO, LOJA builds the text again.
        bool mesmas = q && m.outros.size() == size_t(chaves.size());
        for (size_t k = 0; mesmas && k < m.outros.size(); ++k)
            mesmas = m.outros(k).first == chaves[qsizetype(k)];
        if (!mesmas) {
            chaves.clear();
            extras.clear();
            QStringList colunas, parametros;
            for (const char* f : kFixas)
                colunas << QLatin1String(f);
            for (const auto& [coluna, valor] : m.outros) {
                // Column names go into the SQL text itself, unlike the values, so only listed ones
                // pass. Rows before this one may already be inserted when it throws, and undoing
                // them is left to the surrounding transaction.
                if (!kColunas.contains(coluna))
                    throw core::Erro(QStringLiteral("Coluna desconhecida no movimento de estoque: ") + coluna);
                chaves << coluna;
                // A fixed column named in `outros` is not added a second time, and the value from
                // the struct field is the one written. It is still recorded, so that extras stays
                // parallel to `outros`.
                extras.push_back(!ehFixa(coluna));
                if (extras.back())
                    colunas << coluna;
            }
            for (const QString& c : colunas)
                parametros << QLatin1Char(':') + c;
            q = &conexao.preparada(QStringLiteral("insert into c000032 (%1) values (%2)")
                                       .arg(colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))));
        }
        // Positions 0 to 22 must follow kFixas exactly; moving a column there means moving it
        // here. For position 14 an explicit stock movement wins, otherwise the signing rule
        // decides, so kind 2 with quantity 3 binds -3. A missing kind is stored as null but signed
        // as kind 0, an entry.
        q->param(0, m.codigo)
            .param(1, m.codnota)
            .param(2, m.codproduto)
            .param(3, QVariant::fromValue(m.unitario))
            .param(4, QVariant::fromValue(m.total))
            .param(5, m.data.isValid() ? QVariant(m.data) : QVariant())
            .param(6, m.numeronota)
            .param(7, m.codcliente)
            .param(8, m.movimento ? QVariant(*m.movimento) : QVariant())
            .param(9, m.codvendedor)
            .param(10, m.codgrade)
            .param(11, m.serial)
            .param(12, m.unidade)
            .param(13, m.qtde)
            .param(14, m.movimentoEstoqueExplicito ? *m.movimentoEstoqueExplicito
                                                    : movimentoEstoque(m.movimento.value_or(0), m.qtde, m.movimentoEstoque))
            .param(15, m.cst)
            .param(16, m.aliquota)
            .param(17, m.cupomNumero)
            .param(18, m.cupomModelo)
            .param(19, m.cupomItem)
            .param(20, m.ecfSerie)
            .param(21, m.ecfCaixa)
            .param(22, m.loteFabricacao);
        // First position after the 23 fixed columns. It advances only for columns really added:
        // with LOJA, CST and TIPO in `outros`, LOJA goes to 23, CST is skipped and TIPO goes to
        // 24.
        int k = 23;
        for (size_t j = 0; j < extras.size(); ++j)
            if (extras[j])
                q->param(k++, m.outros(j).second);
        q->executar();
    }
}

// Wraps the single row so that both forms share the same column checks and binding.
void inserir(db::Conexao& conexao, const Movimento& m) { inserir(conexao, std::vector<Movimento>{m}); }

}  // namespace

// Returns the existing value or appends a null one, so reading through it adds the column to the
// row's insert or update. New names go at the end, and rows filled in the same sequence can thus
// share a statement.
QVariant& ColunasOutras::operator[](const QString& coluna) {
    for (auto& [c, v] : itens_)
        if (c == coluna)
            return v;
    itens_.emplace_back(coluna, QVariant());
    return itens_.back().second;
}

// Looks up without adding. An absent column and one holding an invalid value give the same answer.
QVariant ColunasOutras::valor(const QString& coluna) const {
    for (const auto& [c, v] : itens_)
        if (c == coluna)
            return v;
    return {};
}

// Keeps two cases apart: nullopt for a kind not in the table, and Nenhuma for a known kind that
// moves no stock.
std::optional<Direcao> direcaoMovimento(int movimento) {
    if (const Tipo* t = tipo(movimento))
        return t->direcao;
    return std::nullopt;
}

QString nomeMovimento(int movimento) {
    const Tipo* t = tipo(movimento);
    return t ? QString::fromUtf8(t->nome) : QString();
}

QList<int> movimentosEntrada() { return movimentos(Direcao::Entrada); }
QList<int> movimentosSaida() { return movimentos(Direcao::Saida); }

// The sign comes from the kind, not from the caller: quantity 5 gives 5 for kind 1, -5 for kind 2
// and 0 for kind 99. A negative quantity is not refused, so kind 10 with -7 stays -7 and an exit
// of -5 becomes +5. `preenchido` counts only for a kind missing from the table.
double movimentoEstoque(int movimento, double qtde, double preenchido) {
    const Tipo* t = tipo(movimento);
    if (!t)
        return preenchido;
    switch (t->direcao) {
    case Direcao::Entrada: return qtde;
    case Direcao::Saida: return qtde * -1;
    case Direcao::Nenhuma: return 0;
    }
    return preenchido;
}

// Works on its own copy, so the caller learns a newly drawn code only from the return value. It
// opens no posting; the insert belongs to the transaction the caller has on `conexao`.
QString gravarMovimento(db::Conexao& conexao, db::Conexao& econexao2, Movimento m) {
    if (m.codigo.isEmpty())
        m.codigo = core::codifica(econexao2, QStringLiteral("000032"));
    inserir(conexao, m);
    return m.codigo;
}

// Like gravarMovimento it leaves the commit to the caller, which is why zerarEstoque wraps it in
// core::postar.
void gravarMovimentos(db::Conexao& conexao, db::Conexao& econexao2, const std::vector<Movimento>& linhas) {
    int semCodigo = 0;
    for (const Movimento& m : linhas)
        semCodigo += m.codigo.isEmpty() ? 1 : 0;
    // Nothing to draw, so the caller's rows are used without copying them.
    if (semCodigo == 0) {
        inserir(conexao, linhas);
        return;
    }
    // a posting retried on a lock conflict passes its rows again as they were
    std::vector<Movimento> comCodigo = linhas;
    // One draw covers all the rows lacking a code, and they receive the codes in row order. Of
    // four rows where the second and fourth are empty, two codes are drawn, the first for the
    // second row and the next for the fourth; codes already set are kept.
    QStringList codigos = core::codificaBloco(econexao2, QStringLiteral("000032"), semCodigo);
    for (Movimento& m : comCodigo)
        if (m.codigo.isEmpty())
            m.codigo = codigos.takeFirst();
    inserir(conexao, comCodigo);
}

// Updates rows by CODIGO and returns copies of those that matched nothing, in their original
// order, for the caller to deal with. Columns such as SERIAL, CST, CODGRADE and the cash-register
// serial and desk are not in the set list and keep their stored values.
std::vector<Movimento> atualizarMovimentos(db::Conexao& conexao, const std::vector<Movimento>& linhas) {
    std::vector<Movimento> faltam;
    db::Consulta* q = nullptr;
    QStringList chaves;  // the columns of `outros` of the row before, in its order
    for (const Movimento& m : linhas) {
        // Same reuse test as in inserir: the statement is kept while the extra columns repeat in
        // the same order.
        bool mesmas = q && m.outros.size() == size_t(chaves.size());
        for (size_t k = 0; mesmas && k < m.outros.size(); ++k)
            mesmas = m.outros(k).first == chaves[qsizetype(k)];
        if (!mesmas) {
            chaves.clear();
            QStringList sets{QStringLiteral("CODNOTA = :CODNOTA"),
                             QStringLiteral("CODPRODUTO = :CODPRODUTO"),
                             QStringLiteral("UNITARIO = :UNITARIO"),
                             QStringLiteral("TOTAL = :TOTAL"),
                             QStringLiteral("DATA = :DATA"),
                             QStringLiteral("NUMERONOTA = :NUMERONOTA"),
                             QStringLiteral("CODCLIENTE = :CODCLIENTE"),
                             QStringLiteral("MOVIMENTO = :MOVIMENTO"),
                             QStringLiteral("CODVENDEDOR = :CODVENDEDOR"),
                             QStringLiteral("UNIDADE = :UNIDADE"),
                             QStringLiteral("QTDE = :QTDE"),
                             QStringLiteral("MOVIMENTO_ESTOQUE = :ME"),
                             QStringLiteral("ALIQUOTA = :ALIQUOTA"),
                             QStringLiteral("CUPOM_MODELO = :CUPOM_MODELO")};
            for (const auto& [coluna, valor] : m.outros) {
                // Stricter than inserir: a fixed column in `outros` is refused rather than
                // ignored. QTDE, for one, would otherwise be set twice in the same statement. All
                // of `outros` is therefore bound, and no extras list is needed.
                if (!kColunas.contains(coluna) || ehFixa(coluna))
                    throw core::Erro(QStringLiteral("Coluna desconhecida no movimento de estoque: ") + coluna);
                sets << coluna + QStringLiteral(" = :") + coluna;
                chaves << coluna;
            }
            // The key comes last in the text, so its position depends on how many extra columns
            // there are.
            q = &conexao.preparada(
                QStringLiteral("update c000032 set %1 where CODIGO = :CODIGO").arg(sets.join(QStringLiteral(", "))));
        }
        // the fixed names bound by position, in the order of the text above; `outros` after them, then CODIGO
        q->param(0, m.codnota)
            .param(1, m.codproduto)
            .param(2, QVariant::fromValue(m.unitario))
            .param(3, QVariant::fromValue(m.total))
            .param(4, m.data.isValid() ? QVariant(m.data) : QVariant())
            .param(5, m.numeronota)
            .param(6, m.codcliente)
            .param(7, m.movimento ? QVariant(*m.movimento) : QVariant())
            .param(8, m.codvendedor)
            .param(9, m.unidade)
            .param(10, m.qtde)
            .param(11, m.movimentoEstoqueExplicito
                           ? *m.movimentoEstoqueExplicito
                           : movimentoEstoque(m.movimento.value_or(0), m.qtde, m.movimentoEstoque))
            .param(12, m.aliquota)
            .param(13, m.cupomModelo);
        // Follows the 14 fixed assignments. With two extra columns they take 14 and 15, and CODIGO
        // ends up at 16.
        int k = 14;
        for (size_t j = 0; j < m.outros.size(); ++j)
            q->param(k++, m.outros(j).second);
        q->param(k, m.codigo);
        // Zero rows affected means the code is not in the table. The row is handed back rather
        // than inserted here.
        if (q->executar() == 0)
            faltam.push_back(m);
    }
    return faltam;
}

// Records a single stock adjustment typed by hand and commits it itself, unlike gravarMovimento.
// Validation comes first, then the code, then the posting, so refused input uses up no code.
QString gravarMovimentoManual(db::Conexao& conexao, db::Conexao& econexao2, const MovimentoManual& mm) {
    // a NaN or infinite quantity would make the product's balance NaN for good
    if (mm.qtde == 0 || !std::isfinite(mm.qtde))
        throw core::Erro(QStringLiteral("Favor informar uma quantidade válida!"));
    core::conferirQuantidade(mm.qtde, QStringLiteral("do produto %1").arg(mm.codproduto));
    core::conferirValores({{QStringLiteral("unitário"), mm.unitario}, {QStringLiteral("total"), mm.total}});
    // The sign is put on the quantity itself, because kind 10 passes it through unchanged: an exit
    // of 4 is stored as quantity -4 and stock movement -4.
    const double sinal = mm.saida ? -1 : 1;
    Movimento m;
    m.codigo = core::codifica(econexao2, QStringLiteral("000032"));  // spent even if the insert fails
    m.codnota = m.serial = m.numeronota = m.cupomNumero = QStringLiteral("000000");
    m.codproduto = mm.codproduto;
    m.unidade = mm.unidade;
    m.unitario = mm.unitario;
    m.aliquota = 0;
    m.cupomItem = QStringLiteral("001");
    m.codcliente = QStringLiteral("000000");
    m.codvendedor = QStringLiteral("S/VEND");
    // The same kind zerarEstoque writes. A kind with exit direction would turn the already
    // negative quantity positive again.
    m.movimento = 10;
    m.data = QDateTime(mm.data, QTime(0, 0));
    m.cst = QStringLiteral("000");
    m.qtde = mm.qtde * sinal;
    // The total takes the sign of the movement while the unit price stays as typed.
    m.total = mm.saida ? -mm.total : mm.total;
    // The code was drawn outside the posting, so repeating the insert uses the same one.
    core::postar(conexao, [&] { inserir(conexao, m); });
    return m.codigo;
}

}  // namespace produtos
