/*
 * Two dialogs that send product data to checkout terminals, both built around GradeTerminais, an
 * editable list of terminals that is written back to the database on each change. The caller runs
 * FormShow to load the list; the send functions then receive the database connection, not the
 * grid, so what counts is what gravar has stored. Tfrmproduto_pdv shows two logs and can load a
 * date period, while Tfrmproduto_pdv2 sends by file or directly and can empty the queue of
 * changes. Runs block the calling thread, and their callbacks let the window repaint while holding
 * back user input.
 */
#include "produtos_troca/ui/produto_pdv.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "db/erro.h"
#include "platform/caminhos.h"
#include "produtos_troca/carga_pdv.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace produtos_troca {

namespace {

// These titles are also the keys that coluna() looks up, so a title changed here must change in
// the calls too. Each grid mode drops one of the six and shows five columns.
const char* const kColunas[] = {"CON.", "CX", "COMPUTADOR", "CAMINHO", "ATUALIZAR?", "DESCRIÇÃO"};

const QString kAjudaGrade = QStringLiteral("Ins: incluir computador  |  Del: excluir  |  Espaço: marcar ATUALIZAR?");

QPushButton* botao(const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    // Push buttons in a QDialog are auto-default, so Enter elsewhere in the window could press one
    // and start a run.
    b->setAutoDefault(false);
    return b;
}

void mostrarErro(const QString& texto) { core::dialogos().erro(QStringLiteral("Erro"), texto); }

}  // namespace

// Terminals are accessed with the same user and password as the main connection; no separate
// credentials are kept for them.
AcessoTerminal acessoTerminais() {
    const db::Parametros& p = core::frmmodulo().Conexao.parametros();
    AcessoTerminal a;
    a.usuario = p.usuario;
    a.senha = p.senha;
    return a;
}

// With comSituacao the grid starts with CON. and has no DESCRIÇÃO; without it the reverse holds.
// Code that touches either column must allow for its absence.
GradeTerminais::GradeTerminais(bool comSituacao, QWidget* parent)
    : QTableWidget(parent), comSituacao_(comSituacao) {
    QStringList titulos;
    for (const char* c : kColunas) {
        const QString t = QString::fromUtf8(c);
        if (comSituacao ? t != QStringLiteral("DESCRIÇÃO") : t != QStringLiteral("CON."))
            titulos << t;
    }
    setColumnCount(static_cast<int>(titulos.size()));
    setHorizontalHeaderLabels(titulos);
    // Has to follow the header labels, because coluna() reads the header items and these do not
    // exist before that.
    horizontalHeader()->setSectionResizeMode(coluna("CAMINHO"), QHeaderView::Stretch);
    verticalHeader()->hide();
    // itemChanged also fires when code fills cells, so carregando_ separates that from edits by
    // the user, which are saved at once.
    connect(this, &QTableWidget::itemChanged, this, [this] {
        if (!carregando_)
            gravar();
    });
}

// Appends a ticked row and stores it immediately, still without a computer name. carregando_ is
// held while the cells are created, so the list is saved once at the end and not once per cell.
void GradeTerminais::incluir() {
    carregando_ = true;
    const int l = rowCount();
    insertRow(l);
    for (int c = 0; c < columnCount(); ++c)
        setItem(l, c, new QTableWidgetItem);
    item(l, coluna("ATUALIZAR?"))->setCheckState(Qt::Checked);
    // Leaving out the editable and selectable flags makes the status a display-only cell.
    if (comSituacao_)
        item(l, coluna("CON."))->setFlags(Qt::ItemIsEnabled);
    carregando_ = false;
    setCurrentCell(l, coluna("COMPUTADOR"));
    gravar();
}

// Insert and Delete act on rows unless a cell is being edited, when Delete must remain a text key.
// Delete is consumed even if no row is current or the user declines.
void GradeTerminais::keyPressEvent(QKeyEvent* e) {
    if (state() != QAbstractItemView::EditingState && e->key() == Qt::Key_Insert) {
        incluir();
        return;
    }
    if (state() != QAbstractItemView::EditingState && e->key() == Qt::Key_Delete) {
        if (currentRow() >= 0 &&
            core::dialogos().pergunta(QStringLiteral("Atenção"), QStringLiteral("Excluir o computador da lista?"), false)) {
            removeRow(currentRow());
            // Removing a row does not emit itemChanged, so the save has to be explicit.
            gravar();
        }
        return;
    }
    QTableWidget::keyPressEvent(e);
}

// Finds a column by its exact title, since positions differ between the two modes: CX is column 1
// with CON. and column 0 without it. Returns -1 for a title this mode does not have.
int GradeTerminais::coluna(const char* nome) const {
    for (int c = 0; c < columnCount(); ++c)
        if (horizontalHeaderItem(c)->text() == QString::fromUtf8(nome))
            return c;
    return -1;
}

// Rebuilds the grid from the database. Without carregando_, the first setItem would trigger gravar
// with a list only partly filled. The flag is cleared after the catch, so edits are saved again
// even when reading fails.
void GradeTerminais::carregar() {
    carregando_ = true;
    setRowCount(0);
    try {
        for (const Terminal& t : lerTerminais(core::frmmodulo().Conexao)) {
            const int l = rowCount();
            insertRow(l);
            auto texto = [&](const char* col, const QString& v) {
                // Skips a column missing in this mode, as happens to DESCRIÇÃO when the status is
                // shown.
                if (coluna(col) >= 0)
                    setItem(l, coluna(col), new QTableWidgetItem(v));
            };
            texto("CX", t.CX);
            texto("COMPUTADOR", t.HOSTNAME);
            texto("CAMINHO", t.CAMINHO);
            texto("DESCRIÇÃO", t.DESCRICAO);
            auto* marca = new QTableWidgetItem;
            // the load files take exactly "SIM", the direct update any case
            marca->setCheckState((comSituacao_ ? t.ATUALIZAR == QLatin1String("SIM") : marcadoParaAtualizar(t))
                                     ? Qt::Checked
                                     : Qt::Unchecked);
            setItem(l, coluna("ATUALIZAR?"), marca);
            if (comSituacao_) {
                // Indexed directly by the result of situacaoTerminal, so the order must match its
                // values: 1 shows "SEM ACESSO". The status is worked out at load time and does not
                // follow later edits to the row until the next carregar.
                static const char* const kSituacao[] = {"OK", "SEM ACESSO", "-"};
                auto* s = new QTableWidgetItem(QString::fromLatin1(kSituacao[situacaoTerminal(t)]));
                s->setFlags(Qt::ItemIsEnabled);
                setItem(l, coluna("CON."), s);
            }
        }
    } catch (const db::Erro& e) {
        mostrarErro(e.texto());
    }
    carregando_ = false;
}

// Turns the rows back into terminals, with text trimmed and missing cells or columns given as a
// null string. Rows left blank are included.
QList<Terminal> GradeTerminais::terminais() const {
    QList<Terminal> lista;
    for (int l = 0; l < rowCount(); ++l) {
        auto texto = [&](const char* col) {
            const int c = coluna(col);
            return c >= 0 && item(l, c) ? item(l, c)->text().trimmed() : QString();
        };
        const QTableWidgetItem* marca = item(l, coluna("ATUALIZAR?"));
        // The fields are filled by position, so this order must match the declaration of Terminal.
        // The tick becomes exactly "SIM" or "NAO"; a value stored as "sim" and shown ticked is
        // therefore rewritten as "SIM" at the next save.
        lista << Terminal{texto("DESCRIÇÃO"), texto("COMPUTADOR"), texto("CAMINHO"),
                          marca && marca->checkState() == Qt::Checked ? QStringLiteral("SIM") : QStringLiteral("NAO"),
                          texto("CX")};
    }
    return lista;
}

// Saves the full list, not just the changed row. On a database error the message appears and the
// grid keeps the edit, so screen and table may differ until a later save or reload.
void GradeTerminais::gravar() {
    try {
        gravarTerminais(core::frmmodulo().Conexao, terminais());
    } catch (const db::Erro& e) {
        mostrarErro(e.texto());
    }
}

// Builds the window only; the terminals and the period are filled in by FormShow.
Tfrmproduto_pdv::Tfrmproduto_pdv(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Atualizar Check-Out (PDV)"));
    resize(820, 600);
    wwDBGrid1 = new GradeTerminais(false, this);
    memo1 = new QPlainTextEdit(this);
    Memo2 = new QPlainTextEdit(this);
    for (QPlainTextEdit* m : {memo1, Memo2})
        m->setReadOnly(true);
    bar = new QProgressBar(this);
    DateEdit1 = new QDateEdit(this);
    DateEdit2 = new QDateEdit(this);
    for (QDateEdit* d : {DateEdit1, DateEdit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    // The keys named in the button texts are plain labels. keyPressEvent is what makes them work,
    // so the two must be changed together.
    auto* BitBtn1 = botao(QStringLiteral("F2 | Atualizar Caixas"), this);
    auto* BitBtn4 = botao(QStringLiteral("F3 | Carga Geral"), this);
    auto* BitBtn2 = botao(QStringLiteral("ESC | Fechar"), this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* periodo = new QGroupBox(QStringLiteral("Informe o Período que deseja atualizar os caixas"), this);
    auto* lp = new QHBoxLayout(periodo);
    lp->addWidget(DateEdit1);
    lp->addWidget(new QLabel(QStringLiteral("a"), periodo));
    lp->addWidget(DateEdit2);
    lp->addStretch();
    auto* logs = new QHBoxLayout;
    logs->addWidget(memo1);
    logs->addWidget(Memo2, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn4);
    botoes->addStretch();
    botoes->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(wwDBGrid1, 2);
    l->addWidget(new QLabel(kAjudaGrade, this));
    l->addWidget(periodo);
    l->addLayout(logs, 2);
    l->addWidget(bar);
    l->addLayout(botoes);
}

// Esc falls through to QDialog, which rejects the dialog. Enter is dropped because the grid passes
// it on and QDialog would treat it as a press of the default button.
void Tfrmproduto_pdv::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2)
        BitBtn1Click();
    else if (e->key() == Qt::Key_F3)
        BitBtn4Click();
    else if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)  // Enter belongs to the grid
        QDialog::keyPressEvent(e);
}

void Tfrmproduto_pdv::FormShow() {
    wwDBGrid1->carregar();
    memo1->clear();
    Memo2->clear();
    const QDate hoje = QDate::currentDate();
    // The period starts as the current month up to today: on 17 May it is 01/05 to 17/05, and on
    // the first of a month both dates are equal. A period chosen earlier is overwritten.
    DateEdit1->setDate(QDate(hoje.year(), hoje.month(), 1));
    DateEdit2->setDate(hoje);
    wwDBGrid1->setFocus();
}

// Puts both logs on screen before the message, so they can be read beside it. falhou() alone picks
// the outcome; on success the logs are cleared once the message call returns.
void Tfrmproduto_pdv::mostrar(const ResultadoCaixas& r) {
    memo1->setPlainText(r.memo1.join(QLatin1Char('\n')));
    Memo2->setPlainText(r.memo2.join(QLatin1Char('\n')));
    bar->setValue(bar->maximum());
    if (!r.falhou()) {
        core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído com sucesso!"));
        memo1->clear();
        Memo2->clear();
        return;
    }
    // the log stays on the screen beside the list of what is left to do
    QStringList linhas;
    for (const QString& t : r.naoConectados)
        linhas << QStringLiteral("Não foi possível conectar no computador: ") + t;
    if (!r.pendentes.isEmpty())
        linhas << QString() << QStringLiteral("Registros que ficaram na fila (serão enviados na próxima vez):")
               << r.pendentes;
    core::dialogos().aviso(QStringLiteral("Atenção"), linhas.join(QLatin1Char('\n')));
}

// Runs the regular update, which does not use the period on screen; the dates serve only the
// general load.
void Tfrmproduto_pdv::BitBtn1Click() {
    memo1->clear();
    Memo2->clear();
    try {
        mostrar(atualizarCaixas(core::frmmodulo().Conexao, acessoTerminais(), [this](int feitos, int total) {
            // The maximum goes first because QProgressBar ignores a value above its range: with a
            // maximum of 100, step 120 of 250 would be lost if set before it.
            bar->setMaximum(total);
            bar->setValue(feitos);
            // Repaints the window during the blocking call. Leaving out user input keeps a click
            // or F2 from starting a second run inside this one.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }));
    } catch (const db::Erro& e) {
        mostrarErro(e.texto());
    }
}

void Tfrmproduto_pdv::BitBtn4Click() {
    const core::FuncaoAutentica& autentica = core::autenticaInstalada();
    // With no authentication function installed the load is refused, just as when the function
    // returns false. This comes before the confirmation, so a refused user is never asked.
    if (!autentica || !autentica(QStringLiteral("Carga Geral de produtos"), 3)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Deseja Realmente da Carga de Produtos nos Terminais?")))
        return;
    memo1->clear();
    Memo2->clear();
    try {
        const ResultadoCaixas r = cargaGeralCaixas(core::frmmodulo().Conexao, acessoTerminais(), DateEdit1->date(),
                                                   DateEdit2->date(), QDate::currentDate(), [this](int feitos, int total) {
                                                       bar->setMaximum(total);
                                                       bar->setValue(feitos);
                                                       QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                                   });
        // Must be tested before mostrar, which looks only at falhou() and knows nothing of an
        // unchanged period.
        if (r.semAlteracao) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Não houve alteração nos dados dos produtos nesse período!, Verifique..."));
            return;
        }
        mostrar(r);
        // mostrar leaves the bar full, so it is emptied here once the outcome has been shown.
        bar->setValue(0);
    } catch (const db::Erro& e) {
        mostrarErro(e.texto());
    }
}

Tfrmproduto_pdv2::Tfrmproduto_pdv2(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("EXPORTAÇÃO DE DADOS | Atualização de PDV"));
    resize(780, 520);
    wwDBGrid1 = new GradeTerminais(true, this);
    auto* tipo = new QGroupBox(QStringLiteral("TIPO DE COMUNICAÇÃO"), this);
    rtexto = new QRadioButton(QStringLiteral("Arquivo &Texto"), tipo);
    rdireta = new QRadioButton(QStringLiteral("&Direta"), tipo);
    // Both radio buttons share a parent and so exclude each other, which lets bgravarClick test
    // rdireta alone and take anything else as the file mode.
    rtexto->setChecked(true);
    auto* lt = new QHBoxLayout(tipo);
    lt->addWidget(rtexto);
    lt->addWidget(rdireta);
    lt->addStretch();
    rapaga_movimentacao = new QCheckBox(QStringLiteral("Após Processar &Apagar Movimentação"), this);
    PSTATUS = new QLabel(this);
    PSTATUS->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(0, 70, 130);"));
    PSTATUS->hide();
    bar = new QProgressBar(this);
    auto* bgravar = botao(QStringLiteral("F2 | Processar"), this);
    auto* bgravar_geral = botao(QStringLiteral("F3 | Carga Geral"), this);
    auto* blimpa = botao(QStringLiteral("F4 | Limpar Movimentação"), this);
    auto* bcancelar = botao(QStringLiteral("ESC | Cancelar"), this);
    connect(bgravar, &QPushButton::clicked, this, [this] { bgravarClick(); });
    connect(bgravar_geral, &QPushButton::clicked, this, [this] { bgravar_geralClick(); });
    connect(blimpa, &QPushButton::clicked, this, [this] { blimpaClick(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {bgravar, bgravar_geral, blimpa})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(bcancelar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(wwDBGrid1, 1);
    l->addWidget(new QLabel(kAjudaGrade, this));
    l->addWidget(tipo);
    l->addWidget(rapaga_movimentacao);
    l->addWidget(PSTATUS);
    l->addWidget(bar);
    l->addLayout(botoes);
}

// F2, F3 and F4 mirror the three action buttons; Enter is dropped so that it cannot press a
// button, and Esc is left to QDialog.
void Tfrmproduto_pdv2::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2)
        bgravarClick();
    else if (e->key() == Qt::Key_F3)
        bgravar_geralClick();
    else if (e->key() == Qt::Key_F4)
        blimpaClick();
    else if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        QDialog::keyPressEvent(e);
}

void Tfrmproduto_pdv2::FormShow() {
    wwDBGrid1->carregar();
    wwDBGrid1->setFocus();
}

namespace {

// The status line as each terminal starts.
std::function<void(const QString&)> avisoAtualizando(QLabel* PSTATUS) {
    // The returned function keeps the bare label pointer, so it must not outlive the dialog. Here
    // it is stored in options local to one click. Events are processed at once because the run
    // would otherwise hold back the repaint.
    return [PSTATUS](const QString& host) {
        PSTATUS->setText(QStringLiteral("Atualizando ") + host + QStringLiteral("..."));
        PSTATUS->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

// The end of a run: the success text only when nothing failed.
void concluir(const ResultadoCarga& r, const QString& sucesso) {
    // Comes first because a run without terminals may also have an empty falhas, which would read
    // as success.
    if (r.semTerminais) {
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Não existe nenhum computador cadastrado!"));
        return;
    }
    if (r.falhas.isEmpty()) {
        core::dialogos().informacao(QStringLiteral("Aviso"), sucesso);
        return;
    }
    // The count is put in before the failures are joined on, so a "%1" inside a failure text is
    // not replaced. Two failures give "2 falha(s); ..." followed by a blank line and one failure
    // per line.
    core::dialogos().aviso(QStringLiteral("Atenção"),
                           QStringLiteral("%1 falha(s); o que não foi entregue continua na fila:\n\n").arg(r.falhas.size()) +
                               r.falhas.join(QLatin1Char('\n')));
}

}  // namespace

// Sends pending changes by the chosen route. Only the direct route is given the terminal
// credentials and the path of the terminal database; both share the same options and progress
// callback.
void Tfrmproduto_pdv2::bgravarClick() {
    OpcoesCarga o;
    o.apagarMovimentacao = rapaga_movimentacao->isChecked();
    o.aoAtualizar = avisoAtualizando(PSTATUS);
    const Progresso progresso = [this](int feitos, int total) {
        bar->setMaximum(total);
        bar->setValue(feitos);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        const ResultadoCarga r = rdireta->isChecked()
                                     ? processarDireto(core::frmmodulo().Conexao, acessoTerminais(),
                                                       caminhoBancoTerminal(), o, progresso)
                                     : processarArquivos(core::frmmodulo().Conexao, o, progresso);
        // The status line is hidden before the result message, and again in the catch, so no
        // "Atualizando" text lingers after the run.
        PSTATUS->hide();
        concluir(r, QStringLiteral("Processamento concluído!"));
    } catch (const db::Erro& e) {
        PSTATUS->hide();
        mostrarErro(e.texto());
    }
    bar->setValue(0);
    // Reached after success and after a database error alike. Reloading works out the CON. column
    // again, so it reflects the terminals as they are after the attempt.
    wwDBGrid1->carregar();
}

// Writes the full product table for the terminals, after a confirmation. It passes no progress
// callback, so the bar does not advance and PSTATUS is the sign of activity.
void Tfrmproduto_pdv2::bgravar_geralClick() {
    if (!core::dialogos().pergunta(
            QStringLiteral("Atenção"),
            QStringLiteral("Este pocedimento criará um arquivo de toda a tabela de produtos em cada caixa selecionado!\n"
                           "No ato da atualização, o caixa poderá ficar inoperante por alguns minutos!\n"
                           "Verifique se não há movimento nos caixas para ser feito esta atualização, de preferencia,\n"
                           "atualize um caixa por vez! Deseja prosseguir?"),
            false))
        return;
    OpcoesCarga o;
    o.apagarMovimentacao = rapaga_movimentacao->isChecked();
    o.pastaPrograma = platform::sDiretorioAplicacao();
    o.aoAtualizar = avisoAtualizando(PSTATUS);
    // Shown and painted before the blocking call; the text stays until aoAtualizar replaces it
    // with the name of a terminal.
    PSTATUS->setText(QStringLiteral("Armazenando a Tabela de Produtos..."));
    PSTATUS->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        const ResultadoCarga r = cargaGeral(core::frmmodulo().Conexao, o);
        PSTATUS->hide();
        concluir(r, QStringLiteral("Processamento concluído com sucesso!"));
    } catch (const db::Erro& e) {
        PSTATUS->hide();
        mostrarErro(e.texto());
    }
    bar->setValue(0);
}

void Tfrmproduto_pdv2::blimpaClick() {
    // the queue holds every change not yet sent: emptying it is asked first
    if (!core::dialogos().pergunta(QStringLiteral("Atenção"),
                                   QStringLiteral("Apagar toda a movimentação? As alterações ainda não enviadas aos "
                                                  "caixas não serão mais enviadas."),
                                   false))
        return;
    try {
        // The success message sits in the same try block, so it is skipped when the deletion
        // throws.
        limparMovimentacao(core::frmmodulo().Conexao);
        core::dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído com sucesso!"));
    } catch (const db::Erro& e) {
        mostrarErro(e.texto());
    }
}

}  // namespace produtos_troca
