/*
 * Keeps a grid of quotes in step with the database and hands the selected one to the print screen.
 * The first show reads the list, fills the grid and starts the clock; a tick then goes through
 * reler, which reads again with ler and redraws with mostrar. Grid rows and lista_ share the same
 * index, so a row number is valid only against the list it was drawn from. Printing, a failed read
 * and closing all stop the clock, and nothing here starts it again.
 */
#include "orcamentos/ui/orcamento_abrir.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "orcamentos/ui/orcamento_impressao.h"
#include "vendas/ui/apoio_telas_venda.h"
#include "vendas/ui/grade_lista.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orcamentos {

namespace {

// Adapts a QTimer to the clock interface. The callback lives in tique_ rather than in the
// connection, so the timeout is connected once and iniciar can swap the callback without piling up
// connections.
class RelogioQt : public RelogioPdv {
public:
    RelogioQt() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tique_)
                tique_();
        });
    }
    void iniciar(int ms, std::function<void()> aoTique) override {
        tique_ = std::move(aoTique);
        // QTimer first fires after a whole interval, so with 10000 the first tick comes 10 seconds
        // in; that is why showEvent does the first read itself.
        timer_.start(ms);
    }
    void parar() override { timer_.stop(); }
    bool ativo() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> tique_;
};

}  // namespace

std::unique_ptr<RelogioPdv> relogioDaTela() { return std::make_unique<RelogioQt>(); }

TfrmOrcamento_Abrir::TfrmOrcamento_Abrir(QWidget* pai, std::unique_ptr<RelogioPdv> relogio)
    : QDialog(pai), relogio_(relogio ? std::move(relogio) : relogioDaTela()) {
    setObjectName(QStringLiteral("frmOrcamento_Abrir"));
    setWindowTitle(QStringLiteral("Oçamentos feitos no PDV"));
    auto* l = new QVBoxLayout(this);
    grade = gradeLista({QStringLiteral("Número"), QStringLiteral("Data"), QStringLiteral("Cliente"),
                        QStringLiteral("Total"), QStringLiteral("Vendedor")},
                       this);
    // The client column takes what the others leave: the fixed widths add up to 80 + 130 + 110 +
    // 200 = 520, so at the initial 900 it gets about 380 less margins and frame.
    grade->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grade->setColumnWidth(0, 80);
    grade->setColumnWidth(1, 130);
    grade->setColumnWidth(3, 110);
    grade->setColumnWidth(4, 200);
    l->addWidget(grade, 1);
    auto* botoes = new QHBoxLayout;
    bimprimir = new QPushButton(QStringLiteral("F2 | Imprimir"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    // Enter clicks an auto-default button in a dialog; turning this off keeps Enter in the grid
    // from printing or closing.
    for (QPushButton* b : {bimprimir, bsair})
        b->setAutoDefault(false);
    botoes->addWidget(bimprimir);
    botoes->addStretch();
    botoes->addWidget(bsair);
    l->addLayout(botoes);
    connect(bimprimir, &QPushButton::clicked, this, &TfrmOrcamento_Abrir::imprimir);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    auto acao = [this](const QString& texto, const QKeySequence& tecla, auto alvo) {
        auto* a = new QAction(texto, this);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, alvo);
    };
    acao(QStringLiteral("Imprimir"), Qt::Key_F2, [this] { imprimir(); });
    acao(QStringLiteral("Sair"), Qt::Key_Escape, [this] { reject(); });
    setContextMenuPolicy(Qt::ActionsContextMenu);
    resize(900, 500);
}

bool TfrmOrcamento_Abrir::atualizando() const { return relogio_->ativo(); }

void TfrmOrcamento_Abrir::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A dialog can get further show events, for example when restored after being minimised.
    // Without the flag, each would move the cursor to the first row and restart a refresh that
    // printing had stopped.
    if (mostrado_)
        return;
    mostrado_ = true;
    grade->setFocus();
    if (!ler())
        return;
    mostrar(0);
    relogio_->iniciar(kIntervalo, [this] { reler(); });
}

bool TfrmOrcamento_Abrir::ler() {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        lista_ = orcamentosPdv(m.Conexao);
        // Even a plain read ends its transaction, so a list left open for hours does not hold one
        // between ticks.
        m.Conexao.confirmar();
        return true;
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        // a failing database would otherwise bring the same box back every tick
        relogio_->parar();
        core::dialogos().erro(QStringLiteral("Erro"), vendas::apoio::textoErro(e));
        return false;
    }
}

void TfrmOrcamento_Abrir::reler() {
    // This method is public, so the flag holds back a direct call as well as one from the clock.
    if (parado_)
        return;
    // a message box of this screen stays alone on the screen
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    const int antes = grade->currentRow();
    // The code is copied before ler replaces lista_, because rows can shift: if a new quote lands
    // above row 2, the same quote is found again at row 3.
    const QString codigo = antes >= 0 && antes < int(lista_.size()) ? lista_[std::size_t(antes)].CODIGO : QString();
    if (!ler())
        return;
    // Fallback for a quote that has gone: stay at the same row, clamped to the list. If the last
    // of 5 rows (index 4) disappears, min(4, 3) gives 3. With no current row, max(-1, 0) gives 0.
    // An empty list gives -1, for which mostrar selects nothing.
    int linha = std::min(std::max(antes, 0), int(lista_.size()) - 1);
    for (int r = 0; r < int(lista_.size()); ++r)
        if (lista_[std::size_t(r)].CODIGO == codigo)
            linha = r;
    mostrar(linha);
}

void TfrmOrcamento_Abrir::mostrar(int linha) {
    const QString mascara = vendas::apoio::mascaraValor();
    grade->setRowCount(int(lista_.size()));
    for (int r = 0; r < int(lista_.size()); ++r) {
        const OrcamentoPdv& o = lista_[std::size_t(r)];
        const QString textos[] = {o.CODIGO, o.DATA.toString(QStringLiteral("dd/MM/yyyy hh:mm")), o.cliente,
                                  core::textoMascara(o.TOTAL, mascara), o.vendedor};
        for (int c = 0; c < 5; ++c)
            celulaLista(grade, r, c, textos[c], c == 3);
    }
    if (linha >= 0 && linha < int(lista_.size()))
        grade->setCurrentCell(linha, 0);
}

void TfrmOrcamento_Abrir::imprimir() {
    // Both stops come before the row check, so F2 with no row selected also ends the refresh.
    parado_ = true;
    relogio_->parar();
    const int r = grade->currentRow();
    if (r < 0 || r >= int(lista_.size()))
        return;
    const QString codigo = lista_[std::size_t(r)].CODIGO;
    core::Tfrmmodulo& m = core::frmmodulo();
    std::optional<DadosImpressao> dados;
    try {
        itens_ = itensOrcamentoPdv(m.Conexao, codigo);
        parcelas_ = parcelasOrcamentoPdv(m.Conexao, codigo);
        dados = dadosImpressaoPdv(m.Conexao, codigo, itens_, parcelas_);
        // Committed before the print screen opens, because exec lasts as long as the user likes
        // and that screen uses the same connection for its own reads and commits.
        m.Conexao.confirmar();
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), vendas::apoio::textoErro(e));
        return;
    }
    // the quote print's own screen and models, over the point of sale's quote
    Tfrmorcamento_impressao impressao(std::move(*dados), this);
    impressao.exec();
}

void TfrmOrcamento_Abrir::done(int r) {
    // accept and reject both end in done, so the clock stops either way and no tick reads the
    // database behind a closed screen.
    relogio_->parar();
    QDialog::done(r);
}

}  // namespace orcamentos
