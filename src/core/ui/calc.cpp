// The calculator screen.
#include "core/ui/calc.h"

#include "core/dialogos.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace core {

// Points at the calculator while one is open and owns nothing: abrirCalculadora sets it to a local
// object and the destructor sets it back to null, so it must not be deleted or kept.
Tfrmcalc* frmcalc = nullptr;

// Buttons, tape menus and the keyboard all end in tecla, which passes the command to calc_ and
// redraws from its state. The widgets hold no figures of their own; calc_ reaches the user through
// the two callbacks set here.
Tfrmcalc::Tfrmcalc(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Calculadora"));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked back;
    // Esc, handled in eventFilter, closes the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    calc_.bipe = [] { QApplication::beep(); };
    calc_.mensagem = [](const QString& t) { dialogos().informacao(QStringLiteral("Calculadora"), t); };

    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    LbVisor = new QLabel(QStringLiteral("0"));
    LbVisor->setObjectName(QStringLiteral("LbVisor"));
    LbVisor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbVisor->setFrameShape(QFrame::Panel);
    LbVisor->setMinimumHeight(32);
    QFont f = LbVisor->font();
    f.setPointSize(f.pointSize() + 6);
    LbVisor->setFont(f);
    esquerda->addWidget(LbVisor);

    auto* grade = new QGridLayout;
    struct Botao {
        const char* texto;
        int linha, coluna;
        QString dica;
    };
    // Shared tooltip text: d7.arg(4) puts a 4 in place of %1.
    const QString d7 = QStringLiteral("Coloca o número %1 no \r\nvisor da calculadora.");
    // Each entry is caption, grid row, grid column and tooltip. The caption is also the command
    // that tecla compares, so changing one here means changing it there as well.
    const std::vector<Botao> botoes{
        {"Backspace", 0, 0, {}}, {"CE", 0, 1, {}}, {"C", 0, 2, {}}, {"+/-", 0, 3, {}}, {"sqrt", 0, 4, QStringLiteral("Calcula a Raiz Quadrada do número exibido.\r\nAtalho: S ou s")},
        {"7", 1, 0, d7.arg(7)}, {"8", 1, 1, d7.arg(8)}, {"9", 1, 2, d7.arg(9)}, {"/", 1, 3, QStringLiteral("Operação de Divisão.\r\nAtalho: /")}, {"%", 1, 4, QStringLiteral("Operações com Porcentagem.\r\nAtalho: P ou p")},
        {"4", 2, 0, d7.arg(4)}, {"5", 2, 1, d7.arg(5)}, {"6", 2, 2, d7.arg(6)}, {"*", 2, 3, QStringLiteral("Operação de Multiplicação.\r\nAtalho: *")}, {"1/X", 2, 4, QStringLiteral("Calcula a recíproca do número exibido.\r\nAtalho: X ou x")},
        {"1", 3, 0, d7.arg(1)}, {"2", 3, 1, d7.arg(2)}, {"3", 3, 2, d7.arg(3)}, {"-", 3, 3, QStringLiteral("Operação de Subtração.\r\nAtalho: -")}, {"=", 3, 4, QStringLiteral("Efetua a útima operação.\r\nAtalho: ENTER ou =")},
        {"0", 4, 0, d7.arg(0)}, {",", 4, 1, QStringLiteral("Insere ponto flutuante.\r\nAtalho: . ou ,")}, {"+", 4, 3, QStringLiteral("Operação de Adição.\r\nAtalho: +")}};
    for (const Botao& b : botoes) {
        auto* botao = new QPushButton(QString::fromUtf8(b.texto));
        botao->setToolTip(b.dica);
        // Without this a click would take the focus from entrada_, and the keyboard would stop
        // working the calculator.
        botao->setFocusPolicy(Qt::NoFocus);
        grade->addWidget(botao, b.linha, b.coluna);
        const QString t = QString::fromUtf8(b.texto);
        // The text is captured by value because the table is gone once the constructor returns.
        // Key 0 and false mark a click, which keeps the keyboard-only shortcuts out.
        connect(botao, &QPushButton::clicked, this, [this, t] { tecla(0, t, false); });
    }
    esquerda->addLayout(grade);
    // It is there to hold the focus: eventFilter takes the key presses before the edit sees them.
    // A hidden widget could not have the focus, so this one is kept shown but tiny and outside the
    // window's area.
    entrada_ = new QLineEdit(this);
    entrada_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,.]*")), entrada_));
    entrada_->setFixedSize(1, 1);
    entrada_->move(-10, -10);  // below the visible area; it only receives the keys
    entrada_->installEventFilter(this);
    raiz->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* colunas = new QHBoxLayout;
    Fita = new QListWidget;
    FitaDigitos = new QListWidget;
    Fita->setObjectName(QStringLiteral("Fita"));
    FitaDigitos->setObjectName(QStringLiteral("FitaDigitos"));
    // Both lists get the same menu, and a click on a line sends the focus back to entrada_.
    for (QListWidget* l : {Fita, FitaDigitos}) {
        l->setToolTip(QStringLiteral("Fita detalhe"));
        l->setFocusPolicy(Qt::NoFocus);
        l->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* acao = new QAction(QStringLiteral("Limpar Fita"), l);
        connect(acao, &QAction::triggered, this, [this] { tecla(0, QStringLiteral("Limpar Fita"), false); });
        l->addAction(acao);
        connect(l, &QListWidget::itemClicked, this, [this] { entrada_->setFocus(); });
    }
    Fita->setFixedWidth(140);
    FitaDigitos->setFixedWidth(40);
    colunas->addWidget(Fita);
    colunas->addWidget(FitaDigitos);
    direita->addLayout(colunas);
    auto* limparFita = new QPushButton(QStringLiteral("Limpar Fita"));
    limparFita->setFocusPolicy(Qt::NoFocus);
    connect(limparFita, &QPushButton::clicked, this, [this] { tecla(0, QStringLiteral("Limpar Fita"), false); });
    direita->addWidget(limparFita);
    raiz->addLayout(direita);
}

Tfrmcalc::~Tfrmcalc()
{
    // The test keeps the destruction of one calculator from clearing the pointer to another.
    if (frmcalc == this) frmcalc = nullptr;
}

// Showing the window starts with an empty tape, and the focus must be put on entrada_ for the keys
// to arrive.
void Tfrmcalc::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    calc_.limparFita();
    atualizar();
    entrada_->setFocus();
}

// Rebuilds both lists from calc_ each time. Every tape entry adds one line to each list, so a
// value and its symbol share the same row number. The lists own their items, and clear() deletes
// the previous ones.
void Tfrmcalc::atualizar()
{
    LbVisor->setText(calc_.visor());
    Fita->clear();
    FitaDigitos->clear();
    for (const auto& e : calc_.fita()) {
        auto* item = new QListWidgetItem(e.valor, Fita);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        new QListWidgetItem(e.simbolo, FitaDigitos);
    }
}

// The first match wins, and the answer tells whether the input was recognised. Letters count only
// with teclado true, except capital C, which equals the button's caption. Enter and Backspace are
// matched by key code because their text is a control character; a click passes key 0 and cannot
// match those.
bool Tfrmcalc::tecla(int key, const QString& texto, bool teclado)
{
    using Op = Calculadora::Operacao;
    const QString t = texto;
    bool tratada = true;
    if (t.size() == 1 && t[0].isDigit()) calc_.digito(t[0].digitValue());
    else if (t == QLatin1String(",") || (teclado && t == QLatin1String("."))) calc_.virgula();
    else if (t == QLatin1String("+")) calc_.operador(Op::BtnAdic);
    else if (t == QLatin1String("-")) calc_.operador(Op::BtnSub);
    else if (t == QLatin1String("*")) calc_.operador(Op::BtnMult);
    else if (t == QLatin1String("/")) calc_.operador(Op::BtnDiv);
    else if (t == QLatin1String("=") || key == Qt::Key_Return || key == Qt::Key_Enter) calc_.operador(Op::BtnIgual);
    else if (t == QLatin1String("sqrt") || (teclado && t.compare(QLatin1String("s"), Qt::CaseInsensitive) == 0)) calc_.raiz();
    else if (t == QLatin1String("1/X") || (teclado && t.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)) calc_.reciproca();
    else if (t == QLatin1String("%") || (teclado && t.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)) calc_.porcento();
    // Windows' virtual key 220 is the backslash key of the US layout.
    else if (t == QLatin1String("+/-") || (teclado && (key == Qt::Key_Backslash || t == QLatin1String("\\")))) calc_.trocarSinal();
    else if (t == QLatin1String("Backspace") || key == Qt::Key_Backspace) calc_.apagar();
    else if (t == QLatin1String("CE") || (teclado && t.compare(QLatin1String("e"), Qt::CaseInsensitive) == 0)) calc_.limparEntrada();
    else if (t == QLatin1String("C") || (teclado && t == QLatin1String("c"))) calc_.limpar();
    else if (t == QLatin1String("Limpar Fita")) calc_.limparFita();
    else tratada = false;
    // An unknown key, such as Shift alone with its empty text, leaves the display untouched.
    if (tratada) atualizar();
    entrada_->setFocus();
    return tratada;
}

// Every key press on the edit is consumed, recognised or not, so nothing typed ends up in its text
// or reaches the dialog's own key handling.
bool Tfrmcalc::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == entrada_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Stopped here so that Tab cannot carry the focus away from the edit.
        if (k->key() == Qt::Key_Tab) return true;
        tecla(k->key(), k->text(), true);
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

void abrirCalculadora(QWidget* owner)
{
    // like every screen: it lives for its exec() and nothing else deletes it
    Tfrmcalc tela(owner);
    frmcalc = &tela;
    // Blocks until the window closes. Each opening is a new object, so nothing of the previous
    // calculation is carried over.
    tela.exec();
}

}  // namespace core
