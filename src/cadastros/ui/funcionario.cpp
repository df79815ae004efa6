// The employee registration screen.
#include "cadastros/ui/funcionario.h"

#include "cadastros/ui/cartao_senha.h"
#include "cadastros/ui/lista_relatorio.h"
#include "cadastros/ui/xloc_funcionario.h"
#include "core/cadastro.h"
#include "core/cript.h"
#include "core/dialogos.h"
#include "core/documentos.h"
#include "core/modulo.h"
#include "core/ui/teclado.h"
#include "moeda/moeda.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "core/texto.h"
#include "core/ui/direitos_controles.h"
#include "platform/ui/visualizador.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace cadastros {

namespace {

// Saving and deleting take all three connections together; loading and listing use Conexao alone,
// and a new record starts from econexao2.
ConexoesCadastro conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCadastro{m.Conexao, m.econexao2, m.conn};
}

// What the password field shows of a stored password: mask characters only.
const QString kSenhaGuardada = QStringLiteral("******");

// Strips the prefix that mostrarSalario adds while browsing, so R$ 1.500,00 becomes 1.500,00 and
// can be parsed. The space after the sign is part of the pattern, and letter case is ignored.
QString semMoeda(QString t) {
    return t.remove(QRegularExpression(QStringLiteral("R\\$ "), QRegularExpression::CaseInsensitiveOption)).trimmed();
}

}  // namespace

// Builds the widgets first, then connects signals, prepares fields and applies rights, and only
// then sets the browsing state. That order matters because aplicarEstado touches bgerar_senha and
// esalario. The call has to be made here: while the base constructor runs, a virtual call cannot
// reach this class's override.
Tfrmfuncionario::Tfrmfuncionario(QWidget* pai) : Ficha(QStringLiteral("000008"), pai) {
    setObjectName(QStringLiteral("frmfuncionario"));
    setWindowTitle(QStringLiteral("Cadastro de Funcionario"));
    resize(860, 600);
    auto* titulo = new QLabel(QStringLiteral("FUNCIONÁRIOS | Ficha de Cadastro"));
    titulo->setObjectName(QStringLiteral("ltitulo"));
    QFont fonteTitulo = titulo->font();
    fonteTitulo.setPointSize(fonteTitulo.pointSize() + 4);
    fonteTitulo.setBold(true);
    titulo->setFont(fonteTitulo);
    corpo->addWidget(titulo);

    auto* ficha = new QGroupBox;
    ficha->setObjectName(QStringLiteral("pficha"));
    auto* g = new QGridLayout(ficha);
    ecodigo = somenteLeitura();
    esituacao = edit(1, true);
    esituacao->setMaximumWidth(40);
    enome = edit(80);
    enome->setObjectName(QStringLiteral("enome"));
    cbfuncao = lista(listaFuncao(), true);
    cbfuncao->setObjectName(QStringLiteral("cbfuncao"));
    cvendedor = new QCheckBox(QStringLiteral("Vendedor"));
    ctecnico = new QCheckBox(QStringLiteral("Técnico"));
    ccaixa = new QCheckBox(QStringLiteral("Caixa"));
    eadmissao = edit(10);
    edemissao = edit(10);
    enascimento = edit(10);
    // With this mask a blank date reads as two slashes, not as an empty string, so isEmpty cannot
    // tell whether a date was entered.
    for (QLineEdit* d : {eadmissao, edemissao, enascimento})
        d->setInputMask(QStringLiteral("99/99/9999;_"));
    ldemissao = new QLabel(QStringLiteral("Dt Demissão:"));
    eendereco = edit(80);
    enumero = edit(10, true);
    ebairro = edit(30);
    ecidade = edit(40);
    bcidade = botaoBusca();
    bcidade->setToolTip(QStringLiteral("Pesquisa o Municipio,IBGE"));
    cbuf = lista(listaUF(), true);
    ecep = edit(10);
    etelefone = edit(20);
    ecelular = edit(20);
    eemail = edit(50);
    ecpf = edit(15);
    // Admits both bare digits and the punctuated form that aoSairCampo writes back.
    ecpf->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./-]*")), ecpf));
    erg = edit(25);
    ectps = edit(25);
    esalario = edit(20);
    esalario->setObjectName(QStringLiteral("esalario"));
    esalario->setMinimumWidth(120);
    ecomissao = edit(10);
    core::campoNumerico(esalario);
    core::campoNumerico(ecomissao);
    // The reference to the pointer is needed: a plain copy would create the three edits but leave
    // the array unassigned.
    for (QLineEdit*& e : eobs)
        e = edit(80);

    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Código:")), r, 0);
    g->addLayout(linha({ecodigo, new QLabel(QStringLiteral("Situação:")), esituacao,
                        new QLabel(QStringLiteral("(1 - Ativo / 2 - Demitido)"))}),
                 r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Nome:")), ++r, 0);
    g->addWidget(enome, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Função:")), ++r, 0);
    g->addWidget(cbfuncao, r, 1);
    g->addLayout(linha({cvendedor, ctecnico, ccaixa}), r, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Admissão:")), ++r, 0);
    g->addWidget(eadmissao, r, 1);
    g->addWidget(ldemissao, r, 2);
    g->addWidget(edemissao, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Nascimento:")), ++r, 0);
    g->addWidget(enascimento, r, 1);
    linhasEndereco(g, r, eendereco, enumero, ebairro, ecep, ecidade, bcidade, cbuf);
    g->addWidget(new QLabel(QStringLiteral("Telefone:")), ++r, 0);
    g->addWidget(etelefone, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Celular:")), r, 2);
    g->addWidget(ecelular, r, 3);
    g->addWidget(new QLabel(QStringLiteral("E-mail:")), ++r, 0);
    g->addWidget(eemail, r, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("CPF:")), ++r, 0);
    g->addWidget(ecpf, r, 1);
    g->addWidget(new QLabel(QStringLiteral("RG:")), r, 2);
    g->addWidget(erg, r, 3);
    g->addWidget(new QLabel(QStringLiteral("CTPS:")), ++r, 0);
    g->addWidget(ectps, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Salário:")), r, 2);
    g->addLayout(linha({esalario, new QLabel(QStringLiteral("Comissão %:")), ecomissao}), r, 3);
    for (QLineEdit* e : eobs) {
        // Only the first of the three note rows carries the caption; the others get an empty label
        // to keep the grid aligned.
        g->addWidget(new QLabel(e == eobs[0] ? QStringLiteral("Obs.:") : QString()), ++r, 0);
        g->addWidget(e, r, 1, 1, 3);
    }
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);

    auto* pdv = new QGroupBox(QStringLiteral("Login PDV"));
    pdv->setObjectName(QStringLiteral("ppdv"));
    auto* lp = new QHBoxLayout(pdv);
    elogin = edit(20);
    lsenha = new QLabel(QStringLiteral("Senha Caixa"));
    esenha = edit(6, true);
    esenha->setObjectName(QStringLiteral("esenha"));
    esenha->setEchoMode(QLineEdit::Password);
    bgerar_senha = new QPushButton(QStringLiteral("Gerar Senha"));
    bgerar_senha->setObjectName(QStringLiteral("bgerar_senha"));
    bimprimir_senha = new QPushButton(QStringLiteral("Imprimir Senha"));
    bimprimir_senha->setObjectName(QStringLiteral("bimprimir_senha"));
    bimprimir_codigo = new QPushButton(QStringLiteral("Imprimir Código"));
    bimprimir_codigo->setObjectName(QStringLiteral("bimprimir_codigo"));
    bver_senha = new QPushButton(QStringLiteral("Ver Senha"));
    bver_senha->setObjectName(QStringLiteral("bver_senha"));
    for (QPushButton* b : {bgerar_senha, bimprimir_senha, bimprimir_codigo, bver_senha}) {
        b->setAutoDefault(false);
        // Clicking one of these buttons leaves the focus in the current field, so the click alone
        // does not make that field lose focus, and the buttons stay out of the tab order.
        b->setFocusPolicy(Qt::NoFocus);
    }
    lp->addWidget(new QLabel(QStringLiteral("Login:")));
    lp->addWidget(elogin);
    lp->addWidget(lsenha);
    lp->addWidget(esenha);
    lp->addWidget(bgerar_senha);
    lp->addWidget(bimprimir_senha);
    lp->addWidget(bimprimir_codigo);
    lp->addWidget(bver_senha);
    lp->addStretch();

    corpo->addWidget(ficha);
    corpo->addWidget(pdv);
    corpo->addStretch();
    // Lists the two PDV fields instead of their group box, so the four password buttons are not
    // part of it; aplicarEstado switches bgerar_senha separately.
    paineisEdicao_ << ficha << elogin << esenha;

    // Connected after the list is filled and lsenha and esenha exist, because mostrarSenha uses
    // both labels and fields as soon as the text changes.
    connect(cbfuncao, &QComboBox::currentTextChanged, this, [this] { mostrarSenha(); });
    connect(bcidade, &QPushButton::clicked, this, [this] {
        if (!editando())
            return;
        // When no city comes back, both the city and the state keep their values.
        if (const auto c = escolherCidadeFicha(this)) {
            ecidade->setText(c->cidade);
            cbuf->setCurrentText(c->uf);
        }
    });
    connect(bgerar_senha, &QPushButton::clicked, this, &Tfrmfuncionario::gerarSenhaNova);
    connect(bimprimir_senha, &QPushButton::clicked, this, &Tfrmfuncionario::imprimirSenha);
    connect(bimprimir_codigo, &QPushButton::clicked, this, &Tfrmfuncionario::imprimirCodigo);
    connect(bver_senha, &QPushButton::clicked, this, [this] {
        // Shows the password in clear, which is possible only for one typed or generated in the
        // current edit; a password loaded from the record never reaches senhaNova_.
        if (!senhaNova_.isEmpty())
            core::dialogos().ExibirDialogo(senhaNova_, QStringLiteral("Varlento"), 2);
    });
    connect(brelatorios, &QPushButton::clicked, this, [this] { Tfrmlista_funcionario2(this).exec(); });

    mascaraAoSair(ecep, QStringLiteral("99999-999"), QLatin1Char('-'));
    prepararCampos(this);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Funcionarios"));
    aplicarEstado(core::EstadoCadastro::Navegando);
}

QStringList Tfrmfuncionario::listarCodigos() { return codigosFuncionarios(core::frmmodulo().Conexao); }

void Tfrmfuncionario::mostrarCodigo(const QString& codigo) {
    // An empty code and a code with no record both end in a blank Funcionario, which clears the
    // form.
    mostrar(codigo.isEmpty() ? Funcionario{}
                             : lerFuncionario(core::frmmodulo().Conexao, codigo).value_or(Funcionario{}));
}

// Copies a record to the screen and makes it the baseline for editing. lido_ and senha_ are set
// first because mostrarSalario reads lido_ and lerCampos later takes the password from senha_.
void Tfrmfuncionario::mostrar(const Funcionario& f) {
    lido_ = f;
    senha_ = f.SENHA;
    ecodigo->setText(f.CODIGO);
    // A situation of 0 is shown as blank, and lerCampos turns a blank back into 0.
    esituacao->setText(f.SITUACAO ? QString::number(f.SITUACAO) : QString());
    enome->setText(f.NOME);
    cbfuncao->setCurrentText(f.FUNCAO);
    cvendedor->setChecked(f.F_VENDEDOR == 1);
    ctecnico->setChecked(f.F_TECNICO == 1);
    ccaixa->setChecked(f.F_CAIXA == 1);
    eadmissao->setText(textoData(f.DATA_ADMISSAO));
    edemissao->setText(textoData(f.DATA_DEMISSAO));
    enascimento->setText(textoData(f.NASCIMENTO));
    eendereco->setText(f.ENDERECO);
    enumero->setText(f.NUMERO);
    ebairro->setText(f.BAIRRO);
    ecidade->setText(f.CIDADE);
    cbuf->setCurrentText(f.UF);
    ecep->setText(f.CEP);
    etelefone->setText(f.TELEFONE);
    ecelular->setText(f.CELULAR);
    eemail->setText(f.EMAIL);
    ecpf->setText(f.CPF);
    erg->setText(f.RG);
    ectps->setText(f.CTPS);
    // A zero commission is shown as an empty field, which lerCampos reads back as 0.
    ecomissao->setText(f.COMISSAO != 0 ? QLocale().toString(f.COMISSAO) : QString());
    eobs[0]->setText(f.OBS1);
    eobs[1]->setText(f.OBS2);
    eobs[2]->setText(f.OBS3);
    elogin->setText(f.LOGIN_PDV);
    // Only a fixed mask is shown, whatever the real length. setText also resets the field's
    // modified flag, so leaving it untouched is not taken for a new password.
    esenha->setText(f.SENHA.isEmpty() ? QString() : kSenhaGuardada);
    mostrarSalario(editando());
    // the dismissal date follows the stored situation
    ldemissao->setVisible(f.SITUACAO == 2);
    edemissao->setVisible(f.SITUACAO == 2);
    // Called explicitly because currentTextChanged does not fire when the new record has the same
    // function as the previous one.
    mostrarSenha();
}

// Rewrites the field from lido_, not from what is typed, so calling it during an edit discards an
// unsaved salary. With a Brazilian locale 1500 appears as R$ 1.500,00 when browsing and 1.500,00
// when editing; a record with no code or a zero salary leaves the field empty.
void Tfrmfuncionario::mostrarSalario(bool edicao) {
    const core::Moeda& s = lido_.SALARIO;
    if (lido_.CODIGO.isEmpty() || s == core::Moeda()) {
        esalario->clear();
        return;
    }
    // browsing shows the currency amount; editing the plain number
    const QString numero = QLocale().toString(s.toDouble(), 'f', 2);
    esalario->setText(edicao ? numero : QStringLiteral("R$ ") + numero);
}

// The selected function decides the password type. Nenhuma hides the label and field, Caixa gets
// its own caption and any other type reads as the manager's password. Hiding the field does not
// clear senha_, so lerCampos still carries it.
void Tfrmfuncionario::mostrarSenha() {
    const TipoSenha t = tipoSenha(cbfuncao->currentText());
    lsenha->setText(t == TipoSenha::Caixa ? QStringLiteral("Senha Caixa") : QStringLiteral("Senha Gerente"));
    lsenha->setVisible(t != TipoSenha::Nenhuma);
    esenha->setVisible(t != TipoSenha::Nenhuma);
}

Funcionario Tfrmfuncionario::lerCampos() const {
    // Starting from the loaded record keeps the values of any members that have no widget on this
    // form.
    Funcionario f = lido_;
    f.CODIGO = ecodigo->text();
    f.SITUACAO = esituacao->text().toInt();
    f.NOME = enome->text();
    f.FUNCAO = cbfuncao->currentText();
    f.F_VENDEDOR = cvendedor->isChecked() ? 1 : 0;
    f.F_TECNICO = ctecnico->isChecked() ? 1 : 0;
    f.F_CAIXA = ccaixa->isChecked() ? 1 : 0;
    f.DATA_ADMISSAO = lerData(eadmissao->text());
    f.DATA_DEMISSAO = lerData(edemissao->text());
    f.NASCIMENTO = lerData(enascimento->text());
    f.ENDERECO = eendereco->text();
    f.NUMERO = enumero->text();
    f.BAIRRO = ebairro->text();
    f.CIDADE = ecidade->text();
    f.UF = cbuf->currentText();
    f.CEP = ecep->text();
    f.TELEFONE = etelefone->text();
    f.CELULAR = ecelular->text();
    f.EMAIL = eemail->text();
    f.CPF = ecpf->text();
    f.RG = erg->text();
    f.CTPS = ectps->text();
    // Text that cannot be parsed becomes zero here, as the commission does below, so aoGravar has
    // to reject bad input before calling lerCampos.
    f.SALARIO = core::Moeda::deDigitado(semMoeda(esalario->text())).value_or(core::Moeda());
    f.COMISSAO = core::numeroDigitado(ecomissao->text()).value_or(0);
    f.OBS1 = eobs[0]->text();
    f.OBS2 = eobs[1]->text();
    f.OBS3 = eobs[2]->text();
    f.LOGIN_PDV = elogin->text();
    // The password comes from senha_ because the widget may hold only mask characters.
    f.SENHA = senha_;
    return f;
}

// Runs the base transition, then adjusts what belongs to this screen. Any state other than
// Navegando counts as editing, which covers both including and altering.
void Tfrmfuncionario::aplicarEstado(core::EstadoCadastro estado) {
    Ficha::aplicarEstado(estado);
    const bool ed = estado != core::EstadoCadastro::Navegando;
    bgerar_senha->setEnabled(ed);
    if (!ed)
        senhaNova_.clear();  // the fresh password lives only for its edit
    // Switches the salary between its browsing and editing forms, taking the value from lido_
    // again.
    mostrarSalario(ed);
    if (ed)
        esituacao->setFocus();
}

bool Tfrmfuncionario::aoIncluir() {
    const Funcionario f = novoFuncionario(core::frmmodulo().econexao2);
    definirCodigoNovo(f.CODIGO);
    mostrar(f);
    // Once the defaults are on screen, the baseline is emptied except for the code. lerCampos then
    // builds the new record from the widgets over a blank one.
    lido_ = Funcionario{};
    lido_.CODIGO = f.CODIGO;
    return true;
}

// Validates in a fixed order: password rules, dates, salary, commission, then the save itself.
// Each failed check returns false before anything is written.
bool Tfrmfuncionario::aoGravar() {
    esalario->setText(semMoeda(esalario->text()));
    // a field left by the save itself still runs its rules
    if (esenha->hasFocus() || esalario->hasFocus())
        aoSairCampo(focusWidget());
    for (QLineEdit* d : {eadmissao, edemissao, enascimento})
        if (!conferirData(d))
            return false;
    // An empty salary is accepted and stored as zero. Without this check an unreadable one would
    // also be stored as zero, through the fallback in lerCampos.
    if (!esalario->text().isEmpty() && !core::Moeda::deDigitado(esalario->text())) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Valor inválido no campo Salário: %1").arg(esalario->text()));
        esalario->setFocus();
        return false;
    }
    // Same rule as the salary: blank means 0, and anything else must parse as a number.
    if (!ecomissao->text().trimmed().isEmpty() && !core::numeroDigitado(ecomissao->text())) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Valor inválido no campo Comissão: %1").arg(ecomissao->text()));
        ecomissao->setFocus();
        return false;
    }
    Funcionario f = lerCampos();
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    try {
        // For a change, the record as it was loaded goes along with the new values; an inclusion
        // passes core::linhaNova in its place.
        gravarFuncionario(conexoes(), f, novo, operadorAtual(), novo ? core::linhaNova : &lido_);
    } catch (const core::RegistroAlterado&) {
        // Passed on to the caller instead of being shown here, which is why this handler comes
        // before the general core::Erro one.
        throw;
    } catch (const core::Erro& e) {
        // mostrarErro returns a name that identifies the field at fault; only NOME moves the focus
        // here.
        if (mostrarErro(e) == QLatin1String("NOME"))
            enome->setFocus();
        return false;
    }
    senhaNova_.clear();
    // Reloads with the saved code, so the list picks up the change and lido_ no longer holds the
    // values from before the save.
    recarregar(f.CODIGO);
    return true;
}

void Tfrmfuncionario::aoCancelar() {
    senhaNova_.clear();
    Ficha::aoCancelar();
}

void Tfrmfuncionario::aoExcluir() {
    // A negative index means no record is selected, and codigos_ must not be indexed with it.
    if (atual_ < 0)
        return;
    // The position is saved before reloading because recarregar may change atual_. If C is deleted
    // from A, B, C, D at position 2, going back to 2 shows D. After a failed delete the same steps
    // return to the record that is still there.
    const int antes = atual_;
    try {
        excluirFuncionario(conexoes(), codigos_.at(atual_), operadorAtual(), core::autenticaInstalada());
    } catch (const core::Erro& e) {
        mostrarErro(e);
    }
    recarregar();
    irPara(antes);
}

void Tfrmfuncionario::aoLocalizar() { localizarCom<Tfrmxloc_Funcionario>(); }

void Tfrmfuncionario::aoEntrarCampo(QWidget* campo) {
    // Fills in today's date only while including, so entering the field on an existing employee
    // leaves the stored date alone. The format fits the field's input mask.
    if (campo == eadmissao && estado() == core::EstadoCadastro::Incluindo)
        eadmissao->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

// Applies each field's rule when the focus leaves it, and is also called by aoGravar for a field
// that still has the focus.
void Tfrmfuncionario::aoSairCampo(QWidget* campo) {
    if (campo == etelefone || campo == ecelular)
        formatarTelefone(static_cast<QLineEdit*>(campo));
    if (campo == eadmissao || campo == edemissao || campo == enascimento) {
        // The result is ignored here, since aoGravar checks the three dates again and stops the
        // save if one fails.
        conferirData(static_cast<QLineEdit*>(campo));
    } else if (campo == ecpf) {
        const QString t = ecpf->text().trimmed();
        if (t.isEmpty())
            return;
        // An empty CPF has already returned above, so it is optional. A valid one typed without a
        // hyphen is reduced to digits and punctuated: 12345678909 becomes 123.456.789-09. Text
        // that already has a hyphen stays as typed.
        if (!core::validarCpf(t)) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("CPF Inválido!"));
            ecpf->setFocus();
        } else if (!t.contains(QLatin1Char('-'))) {
            ecpf->setText(core::formatarMascara(core::somenteNumero(t), QStringLiteral("999.999.999-99")));
        }
    } else if (campo == ecidade) {
        // The city search opens by itself only when the field is left empty; a typed city is kept
        // and the state is not changed.
        if (ecidade->text().isEmpty())
            if (const auto c = escolherCidadeFicha(this)) {
                ecidade->setText(c->cidade);
                cbuf->setCurrentText(c->uf);
            }
    } else if (campo == esenha) {
        // a typed password replaces the stored one; leaving untouched keeps it
        if (esenha->isModified() && esenha->text() != kSenhaGuardada) {
            // The clear text is kept for viewing and printing during this edit, while senha_
            // receives the encrypted form that will be saved. Clearing the field empties both,
            // which removes the password on save.
            senhaNova_ = esenha->text();
            senha_ = senhaNova_.isEmpty() ? QString() : core::Cript(QStringLiteral("C"), senhaNova_);
            // Keeps a second exit from the field from processing the same text again.
            esenha->setModified(false);
        }
    }
}

// Sets the same pair as a typed password, senha_ for saving and senhaNova_ for showing or
// printing. If gerarSenha throws, neither has been changed yet and the previous password stays.
void Tfrmfuncionario::gerarSenhaNova() {
    if (!editando())
        return;
    try {
        const QString s = gerarSenha(core::frmmodulo().Conexao, cbfuncao->currentText());
        senha_ = core::Cript(QStringLiteral("C"), s);
        senhaNova_ = s;
        // The mask follows the password's length up to six characters, so a four-character
        // password shows four asterisks.
        esenha->setText(kSenhaGuardada.left(s.size()));
        // A mask shorter than kSenhaGuardada differs from it, so the unmodified flag is what stops
        // aoSairCampo from encrypting the asterisks as a password.
        esenha->setModified(false);
    } catch (const core::Erro& e) {
        mostrarErro(e);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmfuncionario::imprimirSenha() {
    // Only a password set in the current edit can be printed; after saving or cancelling
    // senhaNova_ is empty and the button does nothing.
    if (senhaNova_.isEmpty())
        return;
    if (!core::dialogos().ExibirDialogo(QStringLiteral("Deseja Imprimir a senha?"), QStringLiteral("Varlento"), 0))
        return;
    if (!imprimirCartao(cartaoSenha(senhaNova_)))
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("Nenhuma impressora padrão aceitou o cartão."));
}

void Tfrmfuncionario::imprimirCodigo() {
    if (ecodigo->text().isEmpty())
        return;
    if (!core::dialogos().ExibirDialogo(QStringLiteral("Deseja Imprimir o código?"), QStringLiteral("Varlento"), 0))
        return;
    // Uses the same card layout as the password but opens it in the report viewer, whereas
    // imprimirSenha prints directly. It needs only a code on screen, so it also works while
    // browsing.
    platform::visualizarRelatorio(this, cartaoSenha(ecodigo->text()), QStringLiteral("Código do Funcionário"));
}

}  // namespace cadastros
