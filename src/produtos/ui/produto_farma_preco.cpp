// The pharmacy price table import screen.
#include "produtos/ui/produto_farma_preco.h"

#include "core/dialogos.h"
#include "core/erro.h"
#include "db/erro.h"
#include "platform/caminhos.h"
#include "produtos/importa_preco.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace produtos {

// The base-class signal reject() serves the cancel button, while the import hangs on gravar, which
// the F2 key also calls.
Tfrmproduto_farma_preco::Tfrmproduto_farma_preco(db::Conexao& conexao, QWidget* pai)
    : QDialog(pai), conexao_(conexao) {
    setObjectName(QStringLiteral("frmproduto_farma_preco"));
    setWindowTitle(QStringLiteral("PRODUTOS | Importação de Preços"));
    auto* l = new QVBoxLayout(this);
    auto* lo = new QHBoxLayout;
    lo->addWidget(new QLabel(QStringLiteral("Origem:")));
    origem = new QComboBox;
    origem->addItem(QStringLiteral("ABC Farma - DBF"));
    lo->addWidget(origem, 1);
    l->addLayout(lo);
    barra = new QProgressBar;
    barra->setValue(0);
    l->addWidget(barra);
    log = new QTextEdit;
    log->setReadOnly(true);
    log->setFontFamily(QStringLiteral("DejaVu Sans Mono"));
    l->addWidget(log, 1);
    auto* botoes = new QHBoxLayout;
    bgravar = new QPushButton(QStringLiteral("Gravar"));
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"));
    botoes->addStretch();
    botoes->addWidget(bgravar);
    botoes->addWidget(bcancelar);
    l->addLayout(botoes);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmproduto_farma_preco::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 480);
}

// Empties the log on each showing, so a dialog that is opened again does not start with the lines
// of the previous run.
void Tfrmproduto_farma_preco::showEvent(QShowEvent* e) {
    log->clear();
    QDialog::showEvent(e);
}

// F2 stops here; other keys go on to QDialog, which closes on Escape as the caption of the cancel
// button promises.
void Tfrmproduto_farma_preco::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        gravar();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Runs the whole import inside this call, on the interface thread. Progress comes back through the
// callback, and the run ends in one dialog: an error, or the message built from r.atualizados.
void Tfrmproduto_farma_preco::gravar() {
    log->clear();
    const QString caminho = caminhoTabelaFarmacia();
    // Declared before the try so that the closing message can still read it; both catch blocks
    // return, so that message is reached after a completed import alone.
    ResultadoImportacao r;
    try {
        r = importarTabelaFarmacia(conexao_, platform::mapearCaminho(caminho), caminho,
                                   [this](const QString& linha, int feitos, int total) {
                                       // The maximum goes first because QProgressBar ignores a
                                       // value outside its range: with the default limit of 100,
                                       // step 250 of 1000 would be dropped.
                                       barra->setMaximum(total);
                                       barra->setValue(feitos);
                                       log->append(linha);
                                       // Lets the bar and the log repaint while the import holds
                                       // the event loop. Leaving out user input keeps a second
                                       // click or F2 from starting another import inside this one.
                                       QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                   });
    } catch (const core::Erro& e) {
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    core::dialogos().informacao(QStringLiteral("Informação"), mensagemImportacao(r.atualizados));
}

}  // namespace produtos
