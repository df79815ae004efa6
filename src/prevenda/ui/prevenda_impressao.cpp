/*
 * Prints a pre-sale through two windows. The customer window edits the data to be printed, stores
 * it in registro_ and opens the print window, which loads the items, the customer and the default
 * model and copies on opening. Its confirm then either builds an A4 document for the platform's
 * output or sends one of two continuous forms to the printer port. Database reads end with
 * confirmar, or with desfazer when they fail.
 */
#include "prevenda/ui/prevenda_impressao.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "platform/impressora_bruta.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

namespace prevenda {

namespace {

// The values are matched to FormatoPrevenda by position, so their order here must follow the order
// of its members.
FormatoPrevenda formatoDoModulo() {
    const core::Tfrmmodulo& m = core::frmmodulo();
    return {m.vemp_fantasia, m.vemp_telefone, m.vmascara_qtde, m.vmascara_valor};
}

}  // namespace

Tfrmprevenda_impressao::Tfrmprevenda_impressao(const Prevenda& p, const ClienteOrcamento& registro, QWidget* pai)
    : QDialog(pai), p_(p), registro_(registro) {
    setObjectName(QStringLiteral("frmprevenda_impressao"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    // The fourth model is a blank entry: index 3 stands for no model chosen, and bgravarClick
    // prints nothing for it.
    const vendas::apoio::AvisoImpressao a = vendas::apoio::montarAvisoImpressao(
        this, QStringLiteral("Pré-venda"),
        {QStringLiteral("01 - Papel A4"), QStringLiteral("02 - Formulário Contínuo - Razão"),
         QStringLiteral("03 - Formulário Contínuo - Carta"), QString()},
        QStringLiteral("ESC | Sair"));
    a.titulo->setAlignment(Qt::AlignCenter);
    combo_modelo = a.modelo;
    evias = a.vias;
    bgravar = a.imprimir;
    bcancelar = a.sair;
    // Keeps Enter in another control of the dialog from pressing one of these buttons.
    for (QPushButton* b : {bgravar, bcancelar})
        b->setAutoDefault(false);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmprevenda_impressao::bgravarClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setShortcut(Qt::Key_Escape);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    addAction(fechar);
    // Shows the window's actions, here "Fechar", in its right-click menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // each opening prepares its values afresh
    core::Tfrmmodulo& m = core::frmmodulo();
    // If a read fails the window still opens, but printing is disabled and only leaving remains.
    try {
        itens_ = lerItens(m.Conexao, p_.CODIGO, p_.DATA);
        cliente_ = clienteDaImpressao(m.Conexao, p_.CODCLIENTE, registro_);
        const int tipo = core::configInteiro(m.Conexao, QStringLiteral("ORCAMENTO_TIPONOTA"));
        // A setting outside 0 to 3 falls back to the blank entry: 1 selects the second model,
        // while 7 or -1 selects index 3.
        combo_modelo->setCurrentIndex(tipo >= 0 && tipo <= 3 ? tipo : 3);
        evias->setValue(core::configInteiro(m.Conexao, QStringLiteral("ORCAMENTO_QTDE_VIAS_NOTA")));
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        vendas::apoio::mostrarErro(ex);
        bgravar->setEnabled(false);
    }
    combo_modelo->setFocus();
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

// The A4 path queries the database again, while the forms use the items and customer loaded when
// the window opened. The number of copies goes to the forms only. A failure keeps the window open
// for another try.
void Tfrmprevenda_impressao::bgravarClick() {
    if (!bgravar->isEnabled())
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    const int modelo = combo_modelo->currentIndex();
    try {
        if (modelo == 0) {
            const platform::Documento doc = montarPrevendaA4(m.Conexao, m.ConexaoLocal, p_, registro_, formatoDoModulo());
            // The document is complete at this point, so the transaction ends before the output
            // takes over.
            m.Conexao.confirmar();
            // The output is a callable that may not be set; it is tested before the call, and
            // without it the window stays open after the notice.
            if (!platform::saida()) {
                core::funcaoIndisponivel();
                return;
            }
            platform::OpcoesSaida o;
            o.titulo = QStringLiteral("Pré-venda");
            platform::saida()(doc, o);
        } else if (modelo == 1 || modelo == 2) {
            imprimirFormularioPrevenda(m.vporta_impressora,
                                       modelo == 1 ? FormularioPrevenda::Razao : FormularioPrevenda::Carta, p_,
                                       itens_, cliente_, formatoDoModulo(), evias->value(), QTime::currentTime());
        }
    } catch (const platform::ErroRelatorio& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        vendas::apoio::mostrarErro(e);
        return;
    }
    // Also reached with the blank model, which closes the window without printing.
    accept();
}

Tfrmdados_cliente::Tfrmdados_cliente(ClienteOrcamento& registro, const Prevenda& p, QWidget* pai)
    : QDialog(pai), registro_(registro), p_(p) {
    setObjectName(QStringLiteral("frmdados_cliente"));
    setWindowTitle(QStringLiteral("Dados Cadastrais dos Clientes"));
    // the colour 10550008 of the field being edited
    setStyleSheet(QStringLiteral("QLineEdit:focus { background: rgb(248, 250, 160); }"));
    // Builds one field with its length limit and the Enter filter; maiusculas adds the change to
    // capitals while typing.
    auto campo = [this](const QString& valor, int tamanho, bool maiusculas) {
        auto* e = new QLineEdit(valor, this);
        e->setMaxLength(tamanho);
        if (maiusculas)
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                // setText moves the cursor to the end, so the position is saved and put back;
                // otherwise typing in the middle of a name would jump. There is no endless loop,
                // because textEdited is not emitted for changes made by code.
                const int pos = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(pos);
            });
        e->installEventFilter(this);
        return e;
    };
    // The code is shown only: it takes no focus, so Enter and Tab pass it by, and guardar does not
    // write it back.
    ecodigo = campo(registro_.CODIGO, 6, false);
    ecodigo->setReadOnly(true);
    ecodigo->setFocusPolicy(Qt::NoFocus);
    ecodigo->setMaximumWidth(90);
    enome = campo(registro_.NOME, 80, true);
    eendereco = campo(registro_.ENDERECO, 80, true);
    ecomplemento = campo(registro_.COMPLEMENTO, 40, true);
    ebairro = campo(registro_.BAIRRO, 30, true);
    ecidade = campo(registro_.CIDADE, 40, true);
    euf = campo(registro_.UF, 2, true);
    euf->setMaximumWidth(50);
    ecpf = campo(registro_.CPF, 18, false);
    erg = campo(registro_.RG, 25, false);
    etelefone = campo(registro_.TELEFONE1, 20, false);
    ecelular = campo(registro_.CELULAR, 20, false);
    auto* form = new QFormLayout;
    const std::pair<const char*, QLineEdit*> linhas[] = {
        {"CÓDIGO:", ecodigo}, {"NOME:", enome},       {"ENDEREÇO:", eendereco}, {"COMPLEMENTO:", ecomplemento},
        {"BAIRRO:", ebairro}, {"CIDADE:", ecidade},   {"UF:", euf},             {"CNPJ/CPF:", ecpf},
        {"IE/RG:", erg},      {"TELEFONE:", etelefone}, {"CELULAR:", ecelular}};
    for (const auto& [rotulo, e] : linhas)
        form->addRow(QString::fromUtf8(rotulo), e);
    bimprimir = new QPushButton(QStringLiteral("F10 | Imprimir"), this);
    bcancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    for (QPushButton* b : {bimprimir, bcancelar})
        b->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bimprimir);
    botoes->addWidget(bcancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(botoes);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmdados_cliente::bimprimirClick);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* imprimir = new QAction(QStringLiteral("Imprimir"), this);
    imprimir->setShortcut(Qt::Key_F10);
    connect(imprimir, &QAction::triggered, this, &Tfrmdados_cliente::bimprimirClick);
    addAction(imprimir);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // finished follows both accept and reject, so the typed data goes to registro_ even when the
    // window is left with "Cancelar".
    connect(this, &QDialog::finished, this, &Tfrmdados_cliente::guardar);
    enome->setFocus();
    resize(560, sizeHint().height());
}

// Enter moves to the next field. From the last one it goes to the print button without pressing
// it, so printing takes a second, deliberate key.
bool Tfrmdados_cliente::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (alvo == ecelular)
                bimprimir->setFocus();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Copies the texts as they stand, without checking them. It runs before each print and again when
// the window ends.
void Tfrmdados_cliente::guardar() {
    registro_.NOME = enome->text();
    registro_.ENDERECO = eendereco->text();
    registro_.COMPLEMENTO = ecomplemento->text();
    registro_.BAIRRO = ebairro->text();
    registro_.CIDADE = ecidade->text();
    registro_.UF = euf->text();
    registro_.CPF = ecpf->text();
    registro_.RG = erg->text();
    registro_.TELEFONE1 = etelefone->text();
    registro_.CELULAR = ecelular->text();
}

// The data is stored first because the print window reads registro_ while it is being built. Its
// result is not used: this window stays open, and the data can be corrected and printed again.
void Tfrmdados_cliente::bimprimirClick() {
    guardar();
    Tfrmprevenda_impressao(p_, registro_, this).exec();
}

}  // namespace prevenda
