/*
 * Builds a two-tab maintenance dialog and runs the tools behind its buttons on one of two
 * databases. The transfers, the clearing of movements and the two field tools share one connection
 * to the target file, opened at first use by destino() and left with its changes pending until
 * done() asks whether to keep them. The repairs of item codes and stock, the blank products and
 * the clearing of the whole database go through noBancoPrincipal(), which opens a separate
 * connection to the live file for each run, so the question on closing does not touch them.
 */
#include "app/frmtransf_dados.h"

#include "app/config.h"
#include "core/backup.h"
#include "core/dialogos.h"
#include "core/manutencao_banco.h"
#include "core/modulo.h"
#include "core/transferencia.h"
#include "core/ui/campos.h"
#include "core/ui/estilo.h"
#include "produtos/manutencao_estoque.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace core {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

void pronto() { dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Pronto!")); }

void mostrarErro(const std::exception& e) { dialogos().erro(QStringLiteral("Erro"), textoErro(e)); }

// Runs a tool on a connection of its own to the live database, so that its
// commit takes nothing the main connection holds. False after showing the failure.
bool noBancoPrincipal(const std::function<void(db::Conexao&)>& executar) {
    // No confirmar is called here: the tool has to commit its own work before it returns, because
    // propria closes with this block.
    try {
        db::Conexao propria{db::Modo::Explicito};
        propria.abrir(frmmodulo().Conexao.parametros());
        executar(propria);
        return true;
    } catch (const std::exception& e) {
        // The exception ends here, so callers need no try of their own, but they must test the
        // result before they report success.
        mostrarErro(e);
        return false;
    }
}

// A whole number typed in an input box; none (after saying so) for anything else.
std::optional<int> pedirInteiro(const QString& rotulo, const QString& proposto) {
    // Cancelling the box gives nullopt without a message; the caller just stops.
    const std::optional<QString> t = dialogos().pedirTexto(QStringLiteral("Quantidade"), rotulo, proposto);
    if (!t)
        return std::nullopt;
    bool ok = false;
    // toInt refuses an empty text, "12a" and values beyond the int range through ok; "-1" converts
    // and is refused by the sign test, while "0" is accepted.
    const int n = t->trimmed().toInt(&ok);
    if (!ok || n < 0) {
        dialogos().erro(QStringLiteral("Erro"), QStringLiteral("'%1' não é um número válido.").arg(t->trimmed()));
        return std::nullopt;
    }
    return n;
}

// The button is created without a parent; the layout it is added to later hands it to the page,
// which then owns it.
QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

QLineEdit* campo(const char* nome) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(nome));
    return e;
}

}  // namespace

Tfrmtransf_dados::Tfrmtransf_dados(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmtransf_dados"));
    setWindowTitle(QStringLiteral("Exportação de Dados Tirquel/Nubravia+"));
    resize(860, 600);
    paginas = new QTabWidget;

    // "Transferência de Dados"
    auto* grade = new QGridLayout;
    // The running index fills rows of four: button 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
    int i = 0;
    for (const MapaTransferencia& m : mapasTransferencia()) {
        auto* b = new QPushButton(m.botao);
        b->setObjectName(QStringLiteral("btransf_") + m.origem);
        // The caption is the key twice over: for this hash and for mapaTransferencia() when
        // transferir() looks the map up again.
        transferencias.insert(m.botao, b);
        // The caption is captured by copy, since the loop's reference m is gone by the time the
        // button is clicked.
        connect(b, &QPushButton::clicked, this, [this, botao = m.botao] { transferir(botao); });
        grade->addWidget(b, i / 4, i % 4);
        ++i;
    }
    // Both paths are read once, when the dialog is built; transferir() and destino() ask for them
    // again when they run.
    auto* origem = new QLabel(QStringLiteral("Origem: %1\nDestino: %2")
                                  .arg(QDir::toNativeSeparators(pastaOrigemTransferencia()),
                                       QDir::toNativeSeparators(bancoDestinoTransferencia())));
    origem->setObjectName(QStringLiteral("lorigem"));
    origem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bitensCompra = botao(QStringLiteral("Ajustar codigos dos itens de compra"), "bitensCompra");
    bitensNota = botao(QStringLiteral("Atualizar codigo dos itens da emissão NF"), "bitensNota");
    bestoque = botao(QStringLiteral("Ajustar Estoque de produtos (Estoque inicial + entradas - saidas)"), "bestoque");
    // Both item repairs share ajustarItens(); the button passed along is the one whose caption
    // changes on success, and the table name selects the items.
    connect(bitensCompra, &QPushButton::clicked, this, [this] { ajustarItens(bitensCompra, QStringLiteral("c000088")); });
    connect(bitensNota, &QPushButton::clicked, this, [this] { ajustarItens(bitensNota, QStringLiteral("c000062")); });
    connect(bestoque, &QPushButton::clicked, this, &Tfrmtransf_dados::ajustarEstoque);
    auto* reparos = new QVBoxLayout;
    for (QPushButton* b : {bitensCompra, bitensNota, bestoque})
        reparos->addWidget(b);
    auto* reparosGrupo = new QGroupBox(QStringLiteral("Banco de dados em uso"));
    reparosGrupo->setLayout(reparos);
    auto* pagina1 = new QWidget;
    auto* l1 = new QVBoxLayout(pagina1);
    l1->addWidget(origem);
    l1->addLayout(grade);
    l1->addWidget(reparosGrupo);
    l1->addStretch();
    paginas->addTab(areaRolavel(pagina1), QStringLiteral("Transferência de Dados"));

    // "Outras Funções"
    bzerarBanco = botao(QStringLiteral("Zerar Banco de Dados"), "bzerarBanco");
    bprodutosBranco = botao(QStringLiteral("Criar Produtos em Branco"), "bprodutosBranco");
    connect(bzerarBanco, &QPushButton::clicked, this, &Tfrmtransf_dados::zerarBanco);
    connect(bprodutosBranco, &QPushButton::clicked, this, &Tfrmtransf_dados::criarProdutosEmBranco);

    edata = campo("edata");
    // Sets the edit up as a date field; zerarMovimento() reads it back with lerCampoData() and
    // refuses anything but a valid date.
    campoData(edata);
    ccaixa = new QCheckBox(QStringLiteral("Caixa"));
    creceber = new QCheckBox(QStringLiteral("Contas a Recebidas"));
    cvendas = new QCheckBox(QStringLiteral("Vendas"));
    cprodutos = new QCheckBox(QStringLiteral("Movimento de Produtos"));
    bzerarMovimento = botao(QStringLiteral("Zerar movimento temporário"), "bzerarMovimento");
    connect(bzerarMovimento, &QPushButton::clicked, this, &Tfrmtransf_dados::zerarMovimento);
    auto* movimento = new QGridLayout;
    movimento->addWidget(new QLabel(QStringLiteral("Até a data:")), 0, 0);
    movimento->addWidget(edata, 0, 1);
    movimento->addWidget(ccaixa, 1, 0);
    movimento->addWidget(creceber, 1, 1);
    movimento->addWidget(cvendas, 2, 0);
    movimento->addWidget(cprodutos, 2, 1);
    movimento->addWidget(bzerarMovimento, 3, 0, 1, 2);
    auto* movimentoGrupo = new QGroupBox(QStringLiteral("Zerar movimento temporário"));
    movimentoGrupo->setLayout(movimento);

    etabela = campo("etabela");
    ecampo = campo("ecampo");
    bcodificar = botao(QStringLiteral("Vai!"), "bcodificar");
    connect(bcodificar, &QPushButton::clicked, this, &Tfrmtransf_dados::codificarCampos);
    auto* codificar = new QFormLayout;
    codificar->addRow(QStringLiteral("Tabela:"), etabela);
    codificar->addRow(QStringLiteral("Campo:"), ecampo);
    codificar->addRow(bcodificar);
    auto* codificarGrupo = new QGroupBox(QStringLiteral("Codificar Campos"));
    codificarGrupo->setLayout(codificar);

    // The names do not follow the labels: ecampo2 is "Campo", ecampo1 is "Campo1" and ecampo22 is
    // "Campo2". unificarCampos() passes them on in the order of the labels.
    etabela2 = campo("etabela2");
    ecampo2 = campo("ecampo2");
    ecampo1 = campo("ecampo1");
    ecampo22 = campo("ecampo22");
    bunificar = botao(QStringLiteral("Vai!"), "bunificar");
    connect(bunificar, &QPushButton::clicked, this, &Tfrmtransf_dados::unificarCampos);
    auto* unificar = new QFormLayout;
    unificar->addRow(QStringLiteral("Tabela:"), etabela2);
    unificar->addRow(QStringLiteral("Campo:"), ecampo2);
    unificar->addRow(QStringLiteral("Campo1:"), ecampo1);
    unificar->addRow(QStringLiteral("Campo2:"), ecampo22);
    unificar->addRow(bunificar);
    auto* unificarGrupo = new QGroupBox(QStringLiteral("Unificar Campos (String)"));
    unificarGrupo->setLayout(unificar);

    // Filled by codificarCampos() with the values it gets back, one per line; it is not cleared
    // between runs.
    memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("memo"));
    memo->setReadOnly(true);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(bzerarBanco);
    esquerda->addWidget(movimentoGrupo);
    esquerda->addWidget(bprodutosBranco);
    esquerda->addStretch();
    auto* direita = new QVBoxLayout;
    auto* ferramentas = new QHBoxLayout;
    ferramentas->addWidget(codificarGrupo);
    ferramentas->addWidget(unificarGrupo);
    direita->addLayout(ferramentas);
    direita->addWidget(memo, 1);
    auto* pagina2 = new QWidget;
    auto* l2 = new QHBoxLayout(pagina2);
    l2->addLayout(esquerda);
    l2->addLayout(direita, 1);
    paginas->addTab(areaRolavel(pagina2), QStringLiteral("Outras Funções"));

    // Placed below the tabs because tools of both pages use it: transferir() on the first and
    // codificarCampos() on the second.
    progresso = new QProgressBar;
    progresso->setObjectName(QStringLiteral("progresso"));
    progresso->setValue(0);
    bfechar = botao(QStringLiteral("Fechar"), "bfechar");
    // Calls the override below, so the target's pending changes are settled before the dialog
    // closes.
    connect(bfechar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(progresso, 1);
    rodape->addWidget(bfechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(paginas, 1);
    l->addLayout(rodape);
}

Tfrmtransf_dados::~Tfrmtransf_dados() = default;

db::Conexao* Tfrmtransf_dados::destino() {
    if (destino_)
        return destino_.get();
    // Everything but the file is taken over from the live connection, so the target has to accept
    // the same access settings.
    db::Parametros p = frmmodulo().Conexao.parametros();
    p.arquivo = bancoDestinoTransferencia();
    // Explicit mode keeps the changes of several tools together in one transaction until done()
    // commits or rolls back.
    auto c = std::make_unique<db::Conexao>(db::Modo::Explicito);
    try {
        c->abrir(p);
    } catch (const std::exception& e) {
        dialogos().erro(QStringLiteral("Erro"),
                        QStringLiteral("Não foi possível abrir o banco de destino %1: %2")
                            .arg(QDir::toNativeSeparators(p.arquivo), textoErro(e)));
        return nullptr;
    }
    // Stored after a successful open, so a failed attempt leaves destino_ null: the next tool
    // tries again and done() asks nothing.
    destino_ = std::move(c);
    return destino_.get();
}

void Tfrmtransf_dados::transferir(const QString& botao) {
    const MapaTransferencia& m = mapaTransferencia(botao);
    db::Conexao* d = destino();
    if (!d)
        return;
    // Override cursors are stacked, so this one needs exactly one restore on the failure path and
    // one on the normal path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The core:: prefix is needed because the method of the same name hides the free function.
        // The callback moves the bar as rows are copied: 50 of 200 sets the maximum to 200 and the
        // value to 50.
        core::transferir(*d, pastaOrigemTransferencia(), m, [this](int feitas, int total) {
            progresso->setMaximum(total);
            progresso->setValue(feitas);
        });
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        progresso->setValue(0);
        // the rows copied before stay pending for "Fechar"
        mostrarErro(e);
        return;
    }
    QApplication::restoreOverrideCursor();
    progresso->setValue(0);
    // Maps with grade set finish without this message.
    if (!m.grade)
        dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("PROCESSAMENTO CONCLUÍDO !!!"));
}

// Shows how many items lack a code, then assigns the codes. Everything runs inside the guarded
// call, so a failure at any step is shown and skips the rest.
void Tfrmtransf_dados::ajustarItens(QPushButton* b, const QString& tabela) {
    noBancoPrincipal([&](db::Conexao& c) {
        dialogos().informacao(QStringLiteral("Aviso"),
                              QStringLiteral("Quantidade de Registros: %1").arg(contarItensSemCodigo(c, tabela)));
        // A second connection to the same file, in AutoCommit mode: what goes through it does not
        // wait for the commit of c.
        db::Conexao codigos{db::Modo::AutoCommit};
        codigos.abrir(c.parametros());
        codificarItensSemCodigo(c, codigos, tabela);
        // Reached when nothing threw; the changed caption is the sign of success here, in place of
        // the message the other tools show.
        b->setText(QStringLiteral("Pronto!"));
    });
}

void Tfrmtransf_dados::ajustarEstoque() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = noBancoPrincipal([](db::Conexao& c) { produtos::reconstruirEstoque(c); });
    // noBancoPrincipal() turns exceptions into false, so this line runs after a failure too and
    // the wait cursor does not stay behind.
    QApplication::restoreOverrideCursor();
    if (ok)
        pronto();
}

void Tfrmtransf_dados::zerarBanco() {
    // A refusal here leaves before the backup and the clearing.
    if (!dialogos().pergunta(kAtencao, QStringLiteral("Tem certeza que deseja realmente limpar o banco de dados?"),
                             false, IconePergunta::Aviso))
        return;
    // nothing of it can be undone: a backup first, unless the user declines it
    if (dialogos().pergunta(kAtencao, QStringLiteral("Deseja fazer um backup antes de limpar o banco de dados?"))) {
        try {
            const QString arquivo =
                realizarBackup(origemBackupDoPrograma(frmmodulo().Conexao.parametros()), QDateTime::currentDateTime());
            dialogos().informacao(QStringLiteral("Aviso"),
                                  QStringLiteral("Backup realizado em: \n") + QDir::toNativeSeparators(arquivo));
        } catch (const std::exception& e) {
            dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Erro ao realizar backup: \n") + textoErro(e));
            // A backup that was asked for and failed stops the whole operation; nothing is cleared
            // without it. Declining the backup, in contrast, goes straight on to the clearing.
            return;
        }
    }
    if (noBancoPrincipal([](db::Conexao& c) { limparBanco(c); }))
        pronto();
}

void Tfrmtransf_dados::zerarMovimento() {
    const DataDigitada data = lerCampoData(edata);
    // An empty or incomplete date stops here, before the question is asked and before the target
    // is opened, since the date is the limit of what gets deleted.
    if (data.estado != DataDigitada::Valida) {
        dialogos().aviso(kAtencao, QStringLiteral("Favor informar uma data válida!"));
        edata->setFocus();
        return;
    }
    if (!dialogos().pergunta(kAtencao, QStringLiteral("Tem certeza que deseja continuar com a limpeza dos dados?"), false,
                             IconePergunta::Aviso))
        return;
    db::Conexao* d = destino();
    if (!d)
        return;
    try {
        // in the target's transaction, for "Fechar" to keep or drop
        limparMovimentoTemporario(*d, data.data, ccaixa->isChecked(), creceber->isChecked(), cvendas->isChecked());
        // Product movements are cleared by a separate function, but on the same connection, so
        // they share the fate of the other deletions when the dialog closes.
        if (cprodutos->isChecked())
            produtos::limparMovimentosProduto(*d, data.data);
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    pronto();
}

void Tfrmtransf_dados::criarProdutosEmBranco() {
    // Cancelling or mistyping either box ends the method before a connection is opened. A quantity
    // of 0, the proposed value, passes the check.
    const std::optional<int> quantidade = pedirInteiro(QStringLiteral("Informe a Quantidade"), QStringLiteral("0"));
    if (!quantidade)
        return;
    const std::optional<int> inicial = pedirInteiro(QStringLiteral("Informe o Código Inicial"), QStringLiteral("1"));
    if (!inicial)
        return;
    if (noBancoPrincipal([&](db::Conexao& c) { core::criarProdutosEmBranco(c, *quantidade, *inicial); }))
        pronto();
}

void Tfrmtransf_dados::codificarCampos() {
    db::Conexao* d = destino();
    if (!d)
        return;
    QStringList valores;
    try {
        // The values are collected in full before the memo is touched, so a failure adds no lines
        // to it.
        valores = codificarCampo(*d, etabela->text(), ecampo->text());
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    // QProgressBar shows a busy animation when minimum and maximum are both 0, so an empty result
    // still gets a maximum of 1.
    progresso->setMaximum(std::max<int>(1, int(valores.size())));
    for (int i = 0; i < valores.size(); ++i) {
        memo->appendPlainText(valores[i]);
        progresso->setValue(i + 1);
    }
    progresso->setValue(0);
    pronto();
}

void Tfrmtransf_dados::unificarCampos() {
    db::Conexao* d = destino();
    if (!d)
        return;
    try {
        // Qualified with core:: because the method hides the free function of the same name.
        core::unificarCampos(*d, etabela2->text(), ecampo2->text(), ecampo1->text(), ecampo22->text());
    } catch (const std::exception& e) {
        mostrarErro(e);
        return;
    }
    pronto();
}

// The button, Esc and the title bar all end in this override, as QDialog routes reject() through
// done(). Without an open target there is nothing to settle and the dialog closes at once.
void Tfrmtransf_dados::done(int resultado) {
    if (destino_) {
        if (dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Confirma todas as alterações?"))) {
            try {
                destino_->confirmar();
            } catch (const std::exception& e) {
                // a transfer that did not reach the disk must not look done
                dialogos().erro(QStringLiteral("Erro"),
                                QStringLiteral("As alterações não foram gravadas: ") + textoErro(e));
                // destino_ stays open with its changes, so the user can close again and retry the
                // commit or choose to drop them.
                return;
            }
        } else {
            try {
                destino_->desfazer();
            } catch (const std::exception&) {
                // the connection is dropped below, which rolls back as well
            }
            dialogos().informacao(QStringLiteral("Aviso"), QStringLiteral("Cancelado!"));
        }
        // Released before closing, so a dialog opened again on the same object starts with a new
        // connection and a new transaction.
        destino_.reset();
    }
    QDialog::done(resultado);
}

}  // namespace core
