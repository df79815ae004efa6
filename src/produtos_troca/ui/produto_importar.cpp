/*
 * Lets the user pick tables, a source folder and, for bar codes, a quantity file, then runs
 * importarArquivos on the application's main connection and shows how it ended. The run is called
 * straight from the button handler, with progress going to the widgets of GroupBox2. Two flags tie
 * the methods together: executando_ marks a run in progress, and cancelar_ carries the user's wish
 * to stop. While a run lasts, the closing paths turn into a cancel request instead of closing the
 * window.
 */
#include "produtos_troca/ui/produto_importar.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "produtos_troca/importacao_produtos.h"
#include "produtos_troca/ui/produto_exportar.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace produtos_troca {

Tfrmproduto_importar::Tfrmproduto_importar(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Produtos - Atualização por meio de arquivo"));
    resize(560, 400);
    auto* tabelas = new QGroupBox(QStringLiteral("Tabelas - Novos cadastros"), this);
    rproduto = new QCheckBox(QStringLiteral("Produtos"));
    rcliente = new QCheckBox(QStringLiteral("Clientes"));
    rserial = new QCheckBox(QStringLiteral("Seriais"));
    rprodutograde = new QCheckBox(QStringLiteral("Grades"));
    rcodbarras = new QCheckBox(QStringLiteral("Código de Barras"));
    rgrupo = new QCheckBox(QStringLiteral("Grupos"));
    rsubgrupo = new QCheckBox(QStringLiteral("Subgrupos/Grade"));
    rmarca = new QCheckBox(QStringLiteral("Marca/Fabricante/Laboratório"));
    rfornecedor = new QCheckBox(QStringLiteral("Fornecedores"));
    rcodbarras->setChecked(true);
    // The check boxes are created without a parent. Adding them to this layout makes them children
    // of the group box, which is how findChildren in modoExecucao reaches them.
    auto* gt = new QGridLayout(tabelas);
    QCheckBox* const ordem[] = {rproduto, rcliente, rserial, rprodutograde, rcodbarras, rgrupo, rsubgrupo, rmarca,
                                rfornecedor};
    // Fills the first column with five boxes, then starts the second: index 4 (rcodbarras) goes to
    // row 4, column 0, and index 5 (rgrupo) to row 0, column 1. The limit must follow the size of
    // ordem.
    for (int i = 0; i < 9; ++i)
        gt->addWidget(ordem[i], i % 5, i / 5);

    auto* origem = new QGroupBox(QStringLiteral("Arquivo de Origem"), this);
    edestino = new QLineEdit(ultimaPastaExportacao(), origem);
    auto* escolher = new QToolButton(origem);
    escolher->setText(QStringLiteral("..."));
    escolher->setToolTip(QStringLiteral("Escolher a pasta"));
    connect(escolher, &QToolButton::clicked, this, [this] {
        const QString p = QFileDialog::getExistingDirectory(this, QStringLiteral("Arquivo de Origem"), edestino->text());
        // An empty string means the folder choice was cancelled, so the current path stays.
        if (!p.isEmpty())
            edestino->setText(QDir::toNativeSeparators(p));
    });
    auto* ho = new QHBoxLayout(origem);
    ho->addWidget(edestino, 1);
    ho->addWidget(escolher);

    GroupBox2 = new QGroupBox(QStringLiteral("Progresso"), this);
    litem = new QLabel(GroupBox2);
    barra = new QProgressBar(GroupBox2);
    barra->setValue(0);
    auto* gprog = new QGridLayout(GroupBox2);
    gprog->addWidget(new QLabel(QStringLiteral("Item:")), 0, 0);
    gprog->addWidget(litem, 0, 1);
    gprog->addWidget(barra, 1, 0, 1, 2);
    gprog->setColumnStretch(1, 1);

    BitBtn1 = new QPushButton(QStringLiteral("Processar"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Fechar"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(tabelas);
    l->addWidget(origem);
    l->addWidget(GroupBox2);
    l->addLayout(botoes);
    rproduto->setFocus();
}

// Switches the whole dialog between idle and running. Clearing cancelar_ in both directions keeps
// a cancel from one run from stopping the next. The title of GroupBox2 is left alone, so callers
// can put the outcome there.
void Tfrmproduto_importar::modoExecucao(bool sim) {
    executando_ = sim;
    cancelar_ = false;
    BitBtn1->setVisible(!sim);
    BitBtn2->setText(sim ? QStringLiteral("Cancelar") : QStringLiteral("Fechar"));
    edestino->setEnabled(!sim);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setEnabled(!sim);
    if (!sim) {
        litem->clear();
        barra->setValue(0);
    }
}

void Tfrmproduto_importar::BitBtn1Click() {
    if (executando_)
        return;
    core::Dialogos& d = core::dialogos();
    OpcoesImportacao o;
    o.produtos = rproduto->isChecked();
    o.clientes = rcliente->isChecked();
    o.seriais = rserial->isChecked();
    o.grades = rprodutograde->isChecked();
    o.codigoBarras = rcodbarras->isChecked();
    o.grupos = rgrupo->isChecked();
    o.subgrupos = rsubgrupo->isChecked();
    o.marcas = rmarca->isChecked();
    o.fornecedores = rfornecedor->isChecked();
    o.pasta = edestino->text();
    if (o.codigoBarras) {
        // the quantity file is chosen before the run: nothing is written while the dialog is open
        const std::optional<QString> f =
            d.escolherArquivo(QStringLiteral("Arquivo de Quantidades"), QStringLiteral("Texto (*.txt);;Todos (*)"),
                              false, edestino->text());
        // Giving up on the file abandons the whole import, not just the quantities.
        // modoExecucao(true) has not been called yet, so there is no state to restore.
        if (!f)
            return;
        o.arquivoQuantidades = *f;
    }
    modoExecucao(true);
    BitBtn2->setFocus();
    Acompanhamento a = acompanhamentoTela(this, GroupBox2, litem, barra, cancelar_);
    a.aviso = [&d](const QString& t) { d.erro(QStringLiteral("Atenção"), t); };
    ResultadoImportacao r;
    try {
        r = importarArquivos(core::frmmodulo().Conexao, o, a);
    } catch (const core::Erro& e) {
        // Leaving run mode comes before the message, so the inputs are enabled again and BitBtn2
        // closes the dialog once more.
        modoExecucao(false);
        GroupBox2->setTitle(kProcessamentoInterrompido);
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        modoExecucao(false);
        GroupBox2->setTitle(kProcessamentoInterrompido);
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    modoExecucao(false);
    // The boxes take the options that came back in the result, not those sent: if r.opcoes.grades
    // is false, Grades ends up unticked. This also happens for an interrupted run, as the check
    // for that comes later.
    const std::pair<QCheckBox*, bool> marcas[] = {
        {rproduto, r.opcoes.produtos}, {rcliente, r.opcoes.clientes}, {rserial, r.opcoes.seriais},
        {rprodutograde, r.opcoes.grades}, {rcodbarras, r.opcoes.codigoBarras}, {rgrupo, r.opcoes.grupos},
        {rsubgrupo, r.opcoes.subgrupos}, {rmarca, r.opcoes.marcas}, {rfornecedor, r.opcoes.fornecedores}};
    for (const auto& [c, v] : marcas)
        c->setChecked(v);
    // An interruption is shown in the title alone; the messages in semSaldo and falhas are
    // skipped.
    if (r.fim == FimExecucao::Interrompida) {
        GroupBox2->setTitle(kProcessamentoInterrompido);
        return;
    }
    for (const QString& m : r.semSaldo)
        d.aviso(QStringLiteral("Atenção"), m);
    GroupBox2->setTitle(r.falhas.empty() ? kOperacaoConcluida : QStringLiteral("Importação concluída com erros!"));
    if (!r.falhas.empty())
        d.aviso(QStringLiteral("Atenção"), r.mensagemFinal());
    BitBtn2->setFocus();
}

void Tfrmproduto_importar::BitBtn2Click() {
    if (executando_) {
        cancelar_ = true;
        return;
    }
    // The call names QDialog explicitly because this class's reject() leads back here and would
    // recurse without end.
    QDialog::reject();
}

// Esc and the window's close button reach a QDialog through reject(), so during a run they ask for
// a cancel like the button does.
void Tfrmproduto_importar::reject() { BitBtn2Click(); }

}  // namespace produtos_troca
