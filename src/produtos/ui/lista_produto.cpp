/*
 * Lets the user pick a product report, narrow it with filters and a period, and view the result.
 * The position chosen in combo_relatorio drives the screen: mudouRelatorio enables the filters and
 * shows the period from it, and filtros passes the same number on. Choosing SELECIONAR in a filter
 * runs its lookup through aoSelecionar, which puts the answer into the box as a new entry.
 * visualizar collects the filters, adds the rates read from the database, has the document built
 * and hands it to mostrar. The lookups and mostrar are replaceable function members, set to their
 * defaults in the constructor.
 */
#include "produtos/ui/lista_produto.h"

#include "cadastros/ui/xloc_fiscal.h"

#include "cadastros/cliente.h"
#include "cadastros/ui/xloc_fornecedor.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "db/erro.h"
#include "platform/ui/visualizador.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/xloc_produto.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace produtos {

namespace {

// These two texts are also compared with the boxes' current text, so the entries and the tests
// must share the constants.
const QString kTodos = QStringLiteral("TODOS");
const QString kSelecionar = QStringLiteral("SELECIONAR");

QComboBox* caixa(const QStringList& itens, int largura = 300) {
    auto* c = new QComboBox;
    c->addItems(itens);
    c->setMinimumWidth(largura);
    return c;
}

}  // namespace

Tfrmlista_produto2::Tfrmlista_produto2(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_produto2"));
    setWindowTitle(QStringLiteral(" Relatório de Produtos"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    QStringList nomes;
    // The entries follow the order of tiposRelatorioProduto, and mudouRelatorio tests fixed
    // positions in it. Inserting or moving a type means renumbering there.
    for (const auto& t : tiposRelatorioProduto())
        nomes << t.nome;
    combo_relatorio = caixa(nomes, 420);
    combo_produto = caixa({kTodos, kSelecionar});
    combo_grupo = caixa({kTodos, kSelecionar});
    combo_subgrupo = caixa({kTodos, kSelecionar});
    combo_fornecedor = caixa({kTodos, kSelecionar});
    combo_marca = caixa({kTodos, kSelecionar});
    combo_cst = caixa({kTodos, kSelecionar});
    combo_estoque = caixa({kTodos, QStringLiteral("COM ESTOQUE"), QStringLiteral("ESTOQUE NEGATIVO"),
                           QStringLiteral("SEM ESTOQUE")});
    combo_tipo = caixa({kTodos, QStringLiteral("VENDA"), QStringLiteral("CONSUMO"), QStringLiteral("MATÉRIA-PRIMA"),
                        QStringLiteral("IMOBILIZADO")});
    combo_situacao = caixa({QStringLiteral("Ativo"), QStringLiteral("Inativo"), QStringLiteral("Todos")});
    COMBO_ORDEM = caixa({QStringLiteral("PRODUTO"), QStringLiteral("CÓDIGO"), QStringLiteral("CÓDIGO DE BARRAS")});
    combo_inventario = caixa({QStringLiteral("PREÇO DE CUSTO"), QStringLiteral("PREÇO DE VENDA")});
    f->addRow(QStringLiteral("Relatório: "), combo_relatorio);
    f->addRow(QStringLiteral("Produto:"), combo_produto);
    f->addRow(QStringLiteral("Grupo:"), combo_grupo);
    f->addRow(QStringLiteral("Subgrupo:"), combo_subgrupo);
    f->addRow(QStringLiteral("Fornecedor:"), combo_fornecedor);
    f->addRow(QStringLiteral("Marca:"), combo_marca);
    f->addRow(QStringLiteral("CST:"), combo_cst);
    f->addRow(QStringLiteral("Estoque:"), combo_estoque);
    f->addRow(QStringLiteral("Tipo:"), combo_tipo);
    f->addRow(QStringLiteral("Situação:"), combo_situacao);
    f->addRow(QStringLiteral("Ordem:"), COMBO_ORDEM);
    f->addRow(QStringLiteral("Inventário:"), combo_inventario);
    v->addLayout(f);
    gperiodo = new QGroupBox(QStringLiteral("Período"));
    auto* p = new QHBoxLayout(gperiodo);
    edata_inicio = new QDateEdit;
    edata_fim = new QDateEdit;
    // Today is the fallback; it is replaced only when dataCaixaGeral succeeds. Both ends of the
    // period start at the same date.
    QDate data = QDate::currentDate();
    try {
        data = dataCaixaGeral(core::frmmodulo().Conexao);
    } catch (const db::Erro&) {
        // without the desk the period starts at today
    }
    for (QDateEdit* d : {edata_inicio, edata_fim}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setDate(data);
        d->installEventFilter(this);
        p->addWidget(d);
    }
    // The two date fields already hold positions 0 and 1, so inserting at 1 puts the label between
    // them.
    p->insertWidget(1, new QLabel(QStringLiteral("a")));
    v->addWidget(gperiodo);
    auto* botoes = new QHBoxLayout;
    bvisualizar = new QPushButton(QStringLiteral("Visualizar"));
    bfechar = new QPushButton(QStringLiteral("ESC | Fechar"));
    botoes->addStretch();
    botoes->addWidget(bvisualizar);
    botoes->addWidget(bfechar);
    v->addLayout(botoes);

    escolherProduto = [](QWidget* pai) -> std::optional<QString> {
        core::Tfrmmodulo& m = core::frmmodulo();
        // The choice is read back from the shared vretorno1 and vretorno2. Clearing vretorno1
        // first keeps the result of an earlier lookup from passing as a choice when this one is
        // cancelled.
        m.vretorno1.clear();
        Tfrmxloc_produto loc(pai);
        loc.permitirEdicao(false);
        loc.exec();
        if (m.vretorno1.isEmpty())
            return std::nullopt;
        return m.vretorno1 + QLatin1Char(' ') + m.vretorno2;
    };
    escolherGrupo = [](QWidget* pai) { return core::escolhaDaPesquisa<Tfrmxloc_grupo>(pai); };
    // The group is read when the lookup opens, so it follows the current choice in combo_grupo. An
    // entry such as "000012 BEBIDAS" restricts the subgroups to its first six characters,
    // "000012"; the code must therefore fill exactly that width.
    escolherSubgrupo = [this](QWidget* pai) {
        const QString grupo = combo_grupo->currentText();
        return core::escolhaDaPesquisa<Tfrmxloc_subgrupo>(pai, [&](Tfrmxloc_subgrupo& d) {
            if (grupo != kTodos) {
                d.restringirAoGrupo(grupo.left(6));
                d.setWindowTitle(d.windowTitle() + QStringLiteral(" - GRUPO: ") + grupo);
            } else {
                d.setWindowTitle(d.windowTitle() + QStringLiteral(" - TODOS OS GRUPOS"));
            }
        });
    };
    escolherFornecedor = [](QWidget* pai) { return core::escolhaDaPesquisa<cadastros::Tfrmxloc_fornecedor>(pai); };
    escolherMarca = [](QWidget* pai) { return core::escolhaDaPesquisa<Tfrmxloc_marca>(pai); };
    escolherCst = [](QWidget* pai) { return core::escolhaDaPesquisa<fiscal::Tfrmxloc_cst>(pai); };
    const std::pair<QComboBox*, Escolha*> selecoes[] = {
        {combo_produto, &escolherProduto}, {combo_grupo, &escolherGrupo}, {combo_subgrupo, &escolherSubgrupo},
        {combo_fornecedor, &escolherFornecedor}, {combo_marca, &escolherMarca}, {combo_cst, &escolherCst}};
    // The lambda keeps a pointer to the function member, not a copy, so a lookup replaced after
    // construction is the one that runs. The activated signal comes only from user action, also
    // when the same entry is picked again, so the index changes made in aoSelecionar do not start
    // another lookup.
    for (const auto& [c, e] : selecoes) {
        connect(c, &QComboBox::activated, this, [this, c = c, e = e](int) {
            if (c->currentText() == kSelecionar)
                aoSelecionar(c, *e);
        });
    }
    // Connected after combo_relatorio was filled, so mudouUmaVez_ records a later change of report
    // and not the initial selection.
    connect(combo_relatorio, &QComboBox::currentIndexChanged, this, [this] {
        mudouUmaVez_ = true;
        mudouRelatorio();
    });
    connect(bvisualizar, &QPushButton::clicked, this, &Tfrmlista_produto2::visualizar);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };
    // Sets the controls for the first report while mudouUmaVez_ is still false, which leaves
    // combo_produto enabled at opening.
    mudouRelatorio();
}

void Tfrmlista_produto2::aoSelecionar(QComboBox* c, const Escolha& escolha) {
    const std::optional<QString> r = escolha ? escolha(this) : std::nullopt;
    if (!r) {
        c->setCurrentIndex(0);
        return;
    }
    // The box is not editable, so setCurrentText can only select an existing entry and the answer
    // must be added first. Checking with findText avoids duplicates; earlier answers stay
    // available in the list.
    if (c->findText(*r) < 0)
        c->addItem(*r);
    c->setCurrentText(*r);
}

// Works on positions in the report list. Position 21, for instance, enables combo_cst, disables
// group, supplier, brand and inventory, and shows the period.
void Tfrmlista_produto2::mudouRelatorio() {
    const int r = combo_relatorio->currentIndex();
    combo_inventario->setEnabled(r == 1 || r == 3 || r == 4);
    combo_cst->setEnabled(r == 0 || r == 2 || r == 21 || r == 22);
    const bool pis = r == 21 || r == 22;
    for (QComboBox* c : {combo_grupo, combo_fornecedor, combo_marca})
        c->setEnabled(!pis);
    // The product box is free until the report first changes; from then on only positions 16 and
    // 25 enable it, so returning to position 0 leaves it disabled.
    combo_produto->setEnabled(!mudouUmaVez_ || r == 16 || r == 25);
    static const QList<int> comPeriodo{11, 17, 19, 20, 21, 22, 23, 24, 26};
    gperiodo->setVisible(comPeriodo.contains(r));
}

// Disabled boxes and a hidden period are read as well, since Qt keeps their values; the report
// code receives them whatever the chosen report uses.
FiltrosProduto Tfrmlista_produto2::filtros() const {
    FiltrosProduto f;
    f.relatorio = combo_relatorio->currentIndex();
    f.produto = combo_produto->currentText();
    f.grupo = combo_grupo->currentText();
    f.subgrupo = combo_subgrupo->currentText();
    f.fornecedor = combo_fornecedor->currentText();
    f.marca = combo_marca->currentText();
    f.cst = combo_cst->currentText();
    f.estoque = combo_estoque->currentText();
    f.tipo = combo_tipo->currentText();
    f.situacao = combo_situacao->currentText();
    f.ordem = COMBO_ORDEM->currentText();
    f.inventario = combo_inventario->currentText();
    f.inicio = edata_inicio->date();
    f.fim = edata_fim->date();
    return f;
}

void Tfrmlista_produto2::visualizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    FiltrosProduto f = filtros();
    platform::Documento doc;
    try {
        // These rates are not on the screen and are read anew for each report. They sit inside the
        // try because a database failure here must end in the same message as one during the
        // report.
        f.descontoAvista = descontoAvista(m.Conexao);
        std::tie(f.pis, f.cofins) = aliquotasPisCofins(m.Conexao);
        doc = gerarRelatorioProduto(m.Conexao, m.ConexaoLocal, m.conn, cadastros::operadorAtual().idUC, f);
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    }
    // Reached only when the document was built completely; each handler returns before it.
    if (mostrar)
        mostrar(doc);
}

// Only the two date fields install this filter. Enter moves from the start date to the next
// control and from the end date to bvisualizar. Returning true consumes the key, which would
// otherwise reach the dialog and press its default button.
bool Tfrmlista_produto2::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (o == edata_fim)
                bvisualizar->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace produtos
