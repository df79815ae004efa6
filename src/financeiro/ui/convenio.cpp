/*
 * Keeps the register of agreements and receives what their clients owe. Tfrmconvenio edits
 * records: modo_ decides which buttons show and what keys do, atual_ points into lista_, and
 * travar() has to follow each change of mode. Tfrmconvenio_receber picks an agreement, loads its
 * debts for a base date into clientes_ and produtos_, and on closing hands their sum to
 * Tfrmconvenio_pgto. That dialog works on p_.valores, which the text fields merely show, and posts
 * the payment before it offers a receipt. The three share an AmbienteConvenio with the
 * connections, the authorisation callbacks and the day's date.
 */
#include "financeiro/ui/convenio.h"

#include "cadastros/ui/cliente.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/codigos.h"
#include "core/configuracoes.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "core/ui/campos.h"
#include "core/ui/teclado.h"
#include "db/erro.h"
#include "financeiro/recibo.h"
#include "financeiro/ui/recebimento.h"
#include "financeiro/ui/recebimento_recibo.h"
#include "platform/mascara.h"
#include "platform/ui/visualizador.h"

#include <QApplication>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace financeiro {

using core::Moeda;

namespace {

const QString kMascara = QStringLiteral("###,###,##0.00");
QString dinheiro(Moeda v) { return platform::formatarMascara(v.toDouble(), kMascara); }
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Blank and unreadable text both come back as zero, so a caller cannot tell a typed 0 from a slip
// of the keyboard.
Moeda lido(const QLineEdit* e) { return Moeda::deDigitado(e->text().trimmed()).value_or(Moeda()); }

// Auto-default is off so that Enter, which these screens use to move between fields, does not
// press a button.
QPushButton* botao(const QString& texto, const char* nome) {
    auto* b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

// Errors from core and db carry their own text, so they are tried first; for anything else what()
// is decoded as UTF-8.
QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    if (const auto* b = dynamic_cast<const db::Erro*>(&e))
        return b->texto();
    return QString::fromUtf8(e.what());
}

void logar(const AmbienteConvenio& amb, const QString& texto, int nivel) {
    // the user log never undoes the operation it records
    try {
        // An idUC of 0 turns logging off; an exception from the write is dropped below, so callers
        // go on as if it had succeeded.
        if (amb.idUC != 0)
            core::logUC(amb.conexoes.conn, amb.idUC, texto, nivel);
    } catch (const std::exception&) {
    }
}

// Builds a read-only grid without rows, selected by whole line; esticada is the index of the
// column that takes the spare width, the rest start at 130 pixels.
QTableWidget* grade(const QStringList& colunas, int esticada) {
    auto* g = new QTableWidget(0, int(colunas.size()));
    g->setHorizontalHeaderLabels(colunas);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setDefaultSectionSize(130);
    g->horizontalHeader()->setSectionResizeMode(esticada, QHeaderView::Stretch);
    return g;
}

// Row r has to exist already, because setItem() does not add rows; the grid takes ownership of
// each item and deletes the one it replaces. direita lists the column indexes to align right.
void linhaGrade(QTableWidget* g, int r, const QStringList& textos, const QList<int>& direita = {}) {
    for (int k = 0; k < textos.size(); ++k) {
        auto* item = new QTableWidgetItem(textos[k]);
        if (direita.contains(k))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(r, k, item);
    }
}

// Brazilian format with three decimals: 1234.5 gives 1.234,500.
QString quantidade(double q) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(q, 'f', 3); }

}  // namespace

AmbienteConvenio ambienteConvenioDoPrograma(int idUC) {
    core::Tfrmmodulo& m = core::frmmodulo();
    // The initialiser is positional, so it must follow the member order of AmbienteConvenio. The
    // current date is taken once: dialogs that keep this environment go on with that day after
    // midnight.
    AmbienteConvenio a{{m.Conexao, m.econexao2, m.conn}, m.ConexaoLocal, idUC, core::autenticaInstalada(), {}, {},
                       QDate::currentDate(), m.vporta_impressora};
    // The parent window is looked up when a document is shown, not when the environment is built,
    // so the viewer opens over whichever window is active then.
    a.mostrar = [](const platform::Documento& doc, const QString& titulo) {
        platform::visualizarRelatorio(QApplication::activeWindow(), doc, titulo);
    };
    return a;
}

// ---- registration

Tfrmconvenio::Tfrmconvenio(const AmbienteConvenio& amb, QWidget* pai) : QDialog(pai), amb_(amb) {
    setObjectName(QStringLiteral("frmconvenio"));
    setWindowTitle(QStringLiteral("CONVÊNIOS | Ficha de Cadastro"));
    auto* l = new QVBoxLayout(this);
    pficha = new QWidget;
    auto* g = new QGridLayout(pficha);
    auto campo = [&](int maximo) {
        auto* e = new QLineEdit;
        e->setMaxLength(maximo);
        return e;
    };
    ecodigo = campo(6);
    ecodigo->setReadOnly(true);
    enome = campo(80);
    core::campoMaiusculas(enome);
    edata = new QLineEdit;
    core::campoData(edata);
    eendereco = campo(80);
    core::campoMaiusculas(eendereco);
    ebairro = campo(30);
    core::campoMaiusculas(ebairro);
    ecidade = campo(40);
    core::campoMaiusculas(ecidade);
    cuf = new QComboBox;
    cuf->addItems({"SP", "MG", "RJ", "RS", "SC", "PR", "ES", "DF", "MT", "MS", "GO", "TO", "BA", "SE",
                   "AL", "PB", "PE", "MA", "RN", "CE", "PI", "PA", "AM", "AP", "FN", "AC", "RR", "RO"});
    // Being editable, the box can show a stored UF that is not in the list; setCurrentText() would
    // ignore it otherwise.
    cuf->setEditable(true);
    ecep = campo(15);
    etelefone1 = campo(20);
    etelefone2 = campo(20);
    efax = campo(25);
    eemail = campo(80);
    eie = campo(30);
    ecnpj = campo(30);
    econtato = campo(50);
    core::campoMaiusculas(econtato);
    ecelular = campo(50);
    edia_pagamento = campo(2);
    edesconto = campo(12);
    elimite = campo(15);
    edia_fechamento = campo(2);
    int r = 0;
    // r is captured by reference and is the one row counter of the form: linha() advances it at
    // its end, and the rows built by hand advance it with r++ on their last widget, after the
    // label has used the same value.
    auto linha = [&](const QString& a, QWidget* wa, const QString& b = {}, QWidget* wb = nullptr) {
        g->addWidget(new QLabel(a), r, 0);
        g->addWidget(wa, r, 1);
        if (wb) {
            g->addWidget(new QLabel(b), r, 2);
            g->addWidget(wb, r, 3);
        }
        ++r;
    };
    linha(QStringLiteral("Código:"), ecodigo, QStringLiteral("Data do Cadastro:"), edata);
    g->addWidget(new QLabel(QStringLiteral("Nome:")), r, 0);
    g->addWidget(enome, r++, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Endereço:")), r, 0);
    g->addWidget(eendereco, r++, 1, 1, 3);
    linha(QStringLiteral("Bairro:"), ebairro, QStringLiteral("Cidade:"), ecidade);
    linha(QStringLiteral("UF:"), cuf, QStringLiteral("CEP:"), ecep);
    auto* telefones = new QHBoxLayout;
    telefones->addWidget(etelefone1);
    telefones->addWidget(etelefone2);
    g->addWidget(new QLabel(QStringLiteral("Telefones:")), r, 0);
    g->addLayout(telefones, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Fax:")), r, 2);
    g->addWidget(efax, r++, 3);
    linha(QStringLiteral("Email:"), eemail, QStringLiteral("IE:"), eie);
    linha(QStringLiteral("CNPJ:"), ecnpj, QStringLiteral("Contato:"), econtato);
    linha(QStringLiteral("Celular:"), ecelular, QStringLiteral("Dia do Pagamento:"), edia_pagamento);
    auto* desconto = new QHBoxLayout;
    desconto->addWidget(edesconto);
    desconto->addWidget(new QLabel(QStringLiteral("%")));
    g->addWidget(new QLabel(QStringLiteral("Desconto")), r, 0);
    g->addLayout(desconto, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Limite:")), r, 2);
    g->addWidget(elimite, r++, 3);
    linha(QStringLiteral("Dia do Fechamento:"), edia_fechamento);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    l->addWidget(pficha);

    auto* bl = new QHBoxLayout;
    bincluir = botao(QStringLiteral("F2 | Incluir"), "bincluir");
    balterar = botao(QStringLiteral("F3 | Alterar"), "balterar");
    bexcluir = botao(QStringLiteral("Del | Excluir"), "bexcluir");
    blocalizar = botao(QStringLiteral("F6 | Localizar"), "blocalizar");
    bprimeiro = botao(QStringLiteral("|<"), "bprimeiro");
    banterior = botao(QStringLiteral("<"), "banterior");
    bproximo = botao(QStringLiteral(">"), "bproximo");
    bultimo = botao(QStringLiteral(">|"), "bultimo");
    bgravar = botao(QStringLiteral("F2 | Gravar"), "bgravar");
    bcancelar = botao(QStringLiteral("ESC | Cancelar"), "bcancelar");
    bfechar = botao(QStringLiteral("ESC | Sair"), "bfechar");
    for (QPushButton* b : {bincluir, balterar, bexcluir, blocalizar, bprimeiro, banterior, bproximo, bultimo, bgravar,
                           bcancelar})
        bl->addWidget(b);
    bl->addStretch();
    bl->addWidget(bfechar);
    l->addLayout(bl);

    connect(bincluir, &QPushButton::clicked, this, &Tfrmconvenio::incluir);
    connect(balterar, &QPushButton::clicked, this, &Tfrmconvenio::alterar);
    connect(bexcluir, &QPushButton::clicked, this, &Tfrmconvenio::excluir);
    connect(blocalizar, &QPushButton::clicked, this, &Tfrmconvenio::localizar);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmconvenio::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &Tfrmconvenio::cancelar);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(int(lista_.size()) - 1); });
    for (QWidget* w : std::initializer_list<QWidget*>{enome, edata, ecnpj, ecep, edesconto, elimite})
        w->installEventFilter(this);
    recarregar({});
    travar();
}

// Reads the list again and moves to the record with this code; an empty or unknown code lands on
// the first record, an empty list on -1. If the read fails, the user is told and the previous
// lista_ stays in use.
void Tfrmconvenio::recarregar(const QString& codigo) {
    try {
        lista_ = listarConvenios(amb_.conexoes.Conexao);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
    atual_ = lista_.empty() ? -1 : 0;
    for (size_t i = 0; i < lista_.size(); ++i)
        if (lista_[i].CODIGO == codigo)
            atual_ = int(i);
    mostrar();
}

// Ignored while editing, because mostrar() would overwrite what was typed. The empty list is
// turned away first since std::clamp needs its lower bound not above the upper one, here 0 and -1.
// With five records, a request for 5 stays on 4 and one for -1 on 0.
void Tfrmconvenio::mover(int linha) {
    if (editando() || lista_.empty())
        return;
    atual_ = std::clamp(linha, 0, int(lista_.size()) - 1);
    mostrar();
}

// With atual_ at -1 a default Convenio is shown, which is how incluir() gets its blank form.
// lerCampos() reads these same texts back when saving, so the formats used here must be ones it
// can parse.
void Tfrmconvenio::mostrar() {
    const Convenio c = atual_ >= 0 ? lista_[size_t(atual_)] : Convenio();
    ecodigo->setText(c.CODIGO);
    enome->setText(c.NOME);
    core::mostrarData(edata, c.DATA_CADASTRO);
    eendereco->setText(c.ENDERECO);
    ebairro->setText(c.BAIRRO);
    ecidade->setText(c.CIDADE);
    cuf->setCurrentText(c.UF);
    ecep->setText(c.CEP);
    etelefone1->setText(c.TELEFONE1);
    etelefone2->setText(c.TELEFONE2);
    efax->setText(c.FAX);
    eemail->setText(c.EMAIL);
    eie->setText(c.IE);
    ecnpj->setText(c.CNPJ);
    econtato->setText(c.CONTATO);
    ecelular->setText(c.CELULAR);
    // A day that was not set shows as blank instead of 0, and lerCampos() turns the blank back
    // into an unset one.
    edia_pagamento->setText(c.DIA_PAGAMENTO ? QString::number(*c.DIA_PAGAMENTO) : QString());
    edia_fechamento->setText(c.DIA_FECHAMENTO ? QString::number(*c.DIA_FECHAMENTO) : QString());
    edesconto->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(c.DESCONTO, 'f', 2));
    elimite->setText(dinheiro(c.LIMITE));
}

// Derives the whole state from editando(), so modo_ must be set before the call. Saving and
// cancelling replace the other buttons, which lets F2 and Escape appear on two captions each
// without both being visible.
void Tfrmconvenio::travar() {
    const bool e = editando();
    pficha->setEnabled(e);
    for (QPushButton* b : {bincluir, balterar, bexcluir, blocalizar, bprimeiro, banterior, bproximo, bultimo, bfechar})
        b->setVisible(!e);
    bgravar->setVisible(e);
    bcancelar->setVisible(e);
}

// Copies the form as it is, without refusing anything: gravar() has checked the date before, and
// normalizarConvenio() judges the result afterwards.
Convenio Tfrmconvenio::lerCampos() const {
    Convenio c;
    c.CODIGO = ecodigo->text();
    c.NOME = enome->text();
    c.DATA_CADASTRO = core::lerCampoData(edata).data;
    c.ENDERECO = eendereco->text().trimmed();
    c.BAIRRO = ebairro->text().trimmed();
    c.CIDADE = ecidade->text().trimmed();
    c.UF = cuf->currentText().trimmed().toUpper();
    c.CEP = ecep->text().trimmed();
    c.TELEFONE1 = etelefone1->text().trimmed();
    c.TELEFONE2 = etelefone2->text().trimmed();
    c.FAX = efax->text().trimmed();
    c.EMAIL = eemail->text().trimmed();
    c.IE = eie->text().trimmed();
    c.CNPJ = ecnpj->text().trimmed();
    c.CONTATO = econtato->text().trimmed();
    c.CELULAR = ecelular->text().trimmed();
    bool ok = false;
    // The days are set if the text is a whole number: "10" gives 10, while a blank or "1a" leaves
    // the optional empty.
    const int pag = edia_pagamento->text().trimmed().toInt(&ok);
    if (ok)
        c.DIA_PAGAMENTO = pag;
    const int fech = edia_fechamento->text().trimmed().toInt(&ok);
    if (ok)
        c.DIA_FECHAMENTO = fech;
    c.DESCONTO = lido(edesconto).toDouble();
    c.LIMITE = lido(elimite);
    return c;
}

// The qualified name is needed because this member hides the helper of the same name; unqualified,
// the lookup would stop at the member.
void Tfrmconvenio::logar(const QString& texto, int nivel) { financeiro::logar(amb_, texto, nivel); }

void Tfrmconvenio::incluir() {
    QString codigo;
    try {
        // The code is reserved before the mode changes, so a failure here leaves the form in
        // navigation. It is cancelar() that gives the code back when the new record is dropped.
        codigo = core::codifica(amb_.conexoes.econexao2, QStringLiteral("000071"));
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    modo_ = Modo::Incluindo;
    atual_ = -1;
    mostrar();
    // Set after mostrar(), which has just blanked the field along with the rest.
    ecodigo->setText(codigo);
    travar();
    // A disabled widget cannot take the focus, so travar() has to come first; entering the empty
    // date then makes eventFilter() fill in the current day.
    edata->setFocus();
}

void Tfrmconvenio::alterar() {
    if (ecodigo->text().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return;
    }
    modo_ = Modo::Alterando;
    travar();
    enome->setFocus();
}

void Tfrmconvenio::excluir() {
    if (ecodigo->text().isEmpty())
        return;
    // A missing autentica callback counts as a refusal, here and at the other authorisations on
    // these screens.
    if (!amb_.autentica || !amb_.autentica(QStringLiteral("Excluir CONVENIO"), 3)) {
        core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    const QString nome = enome->text();
    try {
        excluirConvenio(amb_.conexoes.Conexao, ecodigo->text());
    } catch (const Recusa& r) {
        core::dialogos().aviso(QStringLiteral("Aviso"), r.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    logar(QStringLiteral("Excluiu Convenios - ") + nome, 3);
    recarregar({});
}

void Tfrmconvenio::localizar() {
    const auto codigo = cadastros::localizarConvenio(this);
    if (codigo && !codigo->isEmpty())
        recarregar(*codigo);
}

void Tfrmconvenio::gravar() {
    // An empty date passes; what stops the save is text that is not a date.
    if (core::lerCampoData(edata).estado == core::DataDigitada::Invalida) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        edata->setFocus();
        return;
    }
    Convenio c;
    try {
        c = normalizarConvenio(lerCampos());
    } catch (const Recusa& r) {
        // The field to correct is chosen by how the refusal text begins: "CNPJ" leads to ecnpj,
        // any other wording to enome. The wording in normalizarConvenio() is therefore part of
        // this contract.
        core::dialogos().erro(QStringLiteral("Erro"), r.texto());
        (r.texto().startsWith(QLatin1String("CNPJ")) ? ecnpj : enome)->setFocus();
        return;
    }
    const bool inserindo = modo_ == Modo::Incluindo;
    // An edit hands over the row as it was last read, next to the new values; an insertion, or a
    // code that does not match the current row, passes core::linhaNova. The pointer leads into
    // lista_, so recarregar() must not run before gravarConvenio() returns.
    const Convenio* lido = !inserindo && atual_ >= 0 && lista_[size_t(atual_)].CODIGO == c.CODIGO
                               ? &lista_[size_t(atual_)]
                               : core::linhaNova;
    try {
        gravarConvenio(amb_.conexoes.Conexao, c, inserindo, lido);
    } catch (const core::RegistroAlterado& e) {
        // RegistroAlterado ends the edit: what was typed is dropped and the record is read again,
        // so the user starts over from the stored values.
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        modo_ = Modo::Navegando;
        recarregar(c.CODIGO);
        travar();
        return;
    } catch (const std::exception& e) {
        // Any other failure keeps the mode and the typed text, so the save can be repeated.
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    logar((inserindo ? QStringLiteral("Incluiu Convenio - ") : QStringLiteral("Alterou Convenio - ")) + c.NOME,
          inserindo ? 1 : 2);
    // The mode goes back first, since travar() reads it; recarregar() then returns to the saved
    // record, which may sit at a new position in the list.
    modo_ = Modo::Navegando;
    recarregar(c.CODIGO);
    travar();
}

void Tfrmconvenio::cancelar() {
    // The reserved code has to be given back while it is still in ecodigo: mostrar() below
    // replaces it.
    if (modo_ == Modo::Incluindo)
        core::devolverCodigo(amb_.conexoes.econexao2, QStringLiteral("000071"), ecodigo->text());
    modo_ = Modo::Navegando;
    mostrar();
    // After an abandoned insertion atual_ is still -1, so the list is read again to land on the
    // first record; an abandoned edit is restored by mostrar() from lista_ without a query.
    if (atual_ < 0)
        recarregar({});
    travar();
}

// F2 and Escape change meaning with the mode. Escape is handled here because QDialog would close
// the window in the middle of an edit; each handled key returns without reaching the base class.
void Tfrmconvenio::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: editando() ? gravar() : incluir(); return;
    case Qt::Key_F3: if (!editando()) alterar(); return;
    case Qt::Key_Delete: if (!editando()) excluir(); return;
    case Qt::Key_F6: if (!editando()) localizar(); return;
    case Qt::Key_Escape: editando() ? cancelar() : reject(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

bool Tfrmconvenio::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // Entering the date on a new record proposes the current day, but does not touch a date
        // already typed.
        if (alvo == edata && modo_ == Modo::Incluindo &&
            core::lerCampoData(edata).estado == core::DataDigitada::Vazia)
            core::mostrarData(edata, amb_.hoje);
        // Kept for the check on leaving, which compares against it and puts it back if the change
        // is not authorised.
        if (alvo == edesconto || alvo == elimite)
            valorAoEntrar_ = static_cast<QLineEdit*>(alvo)->text();
    } else if (e->type() == QEvent::FocusOut && editando()) {
        // Leaving towards the cancel button, or because the form is being hidden, must not hold
        // the user with a warning.
        if (alvo == enome && enome->text().trimmed().isEmpty() && pficha->isVisible() && !bcancelar->hasFocus()) {
            core::dialogos().aviso(QStringLiteral("Atenção"),
                                   QStringLiteral("Favor informar um nome válido para este registro!"));
            enome->setFocus();
        } else if (alvo == ecnpj && !ecnpj->text().trimmed().isEmpty()) {
            try {
                // A throwaway record is used to borrow the CNPJ rule of normalizarConvenio(); its
                // name is filled in so that a missing name is not what gets refused.
                Convenio c;
                c.NOME = QStringLiteral("X");
                c.CNPJ = ecnpj->text();
                ecnpj->setText(normalizarConvenio(c).CNPJ);
            } catch (const Recusa& r) {
                core::dialogos().aviso(QStringLiteral("Atenção"), r.texto());
                ecnpj->setFocus();
            }
        } else if (alvo == ecep && !ecep->text().trimmed().isEmpty()) {
            Convenio c;
            c.NOME = QStringLiteral("X");
            c.CEP = ecep->text();
            ecep->setText(normalizarConvenio(c).CEP);
        } else if ((alvo == edesconto || alvo == elimite) && modo_ == Modo::Alterando) {
            auto* campo = static_cast<QLineEdit*>(alvo);
            // The amounts are compared, not the texts, so typing 10 over 10,00 asks for nothing.
            // New records skip this check, because the branch requires Modo::Alterando.
            if (lido(campo) != Moeda::deDigitado(valorAoEntrar_.trimmed()).value_or(Moeda()) &&
                (!amb_.autentica || !amb_.autentica(QStringLiteral("Alterar Convênio"), 3))) {
                core::dialogos().erro(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
                campo->setText(valorAoEntrar_);
            }
        } else if (alvo == edata && core::lerCampoData(edata).estado == core::DataDigitada::Invalida) {
            // This is just a warning: the focus may move on, and gravar() is where an invalid date
            // blocks.
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// ---- payment

Tfrmconvenio_pgto::Tfrmconvenio_pgto(AmbienteConvenio& amb, PagamentoConvenio pagamento, QWidget* pai)
    : QDialog(pai), amb_(amb), p_(std::move(pagamento)) {
    setObjectName(QStringLiteral("frmconvenio_pgto"));
    setWindowTitle(QStringLiteral("CONVÊNIO | Recebimento"));
    auto* l = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto campo = [](bool leitura) {
        auto* e = new QLineEdit;
        core::campoNumerico(e);
        e->setReadOnly(leitura);
        return e;
    };
    rliquido = campo(true);
    rdesconto1 = campo(false);
    rdesconto2 = campo(false);
    rjuros = campo(true);
    rdias = campo(false);
    rtotal = campo(true);
    bzerar = botao(QStringLiteral("Zerar"), "bzerar");
    g->addWidget(new QLabel(QStringLiteral("LÍQUIDO:")), 0, 0);
    g->addWidget(rliquido, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("DESCONTO:")), 1, 0);
    g->addWidget(rdesconto1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("%")), 1, 2);
    g->addWidget(rdesconto2, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("JUROS:")), 2, 0);
    g->addWidget(rjuros, 2, 1);
    g->addWidget(bzerar, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("DIAS A MAIS:")), 3, 0);
    g->addWidget(rdias, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("TOTAL:")), 4, 0);
    g->addWidget(rtotal, 4, 1);
    l->addLayout(g);
    auto* destino = new QHBoxLayout;
    destino->addWidget(new QLabel(QStringLiteral("Para crédito no:")));
    rcaixa = new QRadioButton(QStringLiteral("Caixa"));
    rbanco = new QRadioButton(QStringLiteral("Banco"));
    rcaixa->setChecked(true);
    destino->addWidget(rcaixa);
    destino->addWidget(rbanco);
    destino->addStretch();
    l->addLayout(destino);
    pinferior = new QWidget;
    auto* fl = new QHBoxLayout(pinferior);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(new QLabel(QStringLiteral("Forma de Pagamento:")));
    cforma = new QComboBox;
    cforma->addItems(kFormasConvenio);
    fl->addWidget(cforma, 1);
    l->addWidget(pinferior);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bgravar = botao(QStringLiteral("Gravar"), "bgravar");
    bcancelar = botao(QStringLiteral("Cancelar"), "bcancelar");
    bl->addWidget(bgravar);
    bl->addWidget(bcancelar);
    l->addLayout(bl);

    // The form of payment is hidden for a credit to the bank, but cforma keeps its selection and
    // gravar() still copies it.
    connect(rbanco, &QRadioButton::toggled, this, [this](bool banco) { pinferior->setVisible(!banco); });
    connect(bzerar, &QPushButton::clicked, this, &Tfrmconvenio_pgto::zerarJuros);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmconvenio_pgto::gravar);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : std::initializer_list<QWidget*>{rdesconto1, rdesconto2, rdias})
        w->installEventFilter(this);
    mostrarValores();
}

// p_.valores is the source and the fields are its picture, so each change to it must be followed
// by this call or the screen shows old figures.
void Tfrmconvenio_pgto::mostrarValores() {
    const ValoresConvenio& v = p_.valores;
    rliquido->setText(dinheiro(v.liquido));
    rdesconto1->setText(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.descontoPercentual, 'f', 3));
    rdesconto2->setText(dinheiro(v.descontoValor));
    rjuros->setText(dinheiro(v.juros));
    rtotal->setText(dinheiro(v.total()));
}

void Tfrmconvenio_pgto::sairPercentual() {
    // Reads with the decimal comma, so 12,5 is 12.5; text that cannot be read gives 0, a discount
    // of zero percent.
    const double pct = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(rdesconto1->text().trimmed());
    p_.valores.porPercentual(pct);
    mostrarValores();
}

void Tfrmconvenio_pgto::sairValor() {
    // Both discount fields write to the same p_.valores, so the one left last decides, and
    // mostrarValores() rewrites both from the result.
    p_.valores.porValor(lido(rdesconto2));
    mostrarValores();
}

void Tfrmconvenio_pgto::zerarJuros() {
    if (!amb_.autentica || !amb_.autentica(QStringLiteral("Zerar Juros"), 4)) {
        core::dialogos().erro(QStringLiteral("Atenção!"), QStringLiteral("Não autorizado!"));
        return;
    }
    p_.valores.juros = Moeda();
    mostrarValores();
}

void Tfrmconvenio_pgto::gravar() {
    // The discount value is read once more because it may not have lost the focus yet when saving
    // starts.
    sairValor();
    try {
        double maximo = 0;
        // maximo is filled by the call for use in the question. Two steps stand in the way of a
        // discount that needs release: the user confirms, then somebody authorises; a no at either
        // returns to the open dialog with nothing posted.
        if (descontoPedeLiberacao(amb_.conexoes.Conexao, p_.valores, &maximo)) {
            const QString pergunta = QStringLiteral("Desconto máximo permito:\n ---> R$ ") +
                                     dinheiro(Moeda::deDouble(maximo)) +
                                     QStringLiteral("%  <--- \nÉ necessário autorização para prosseguir! \n"
                                                    "Deseja continuar?");
            if (!core::dialogos().pergunta(QStringLiteral("Atenção"), pergunta)) {
                rdesconto1->setFocus();
                return;
            }
            if (!amb_.autentica || !amb_.autentica(QStringLiteral("Concessão de Desconto"), 4)) {
                core::dialogos().erro(QStringLiteral("Aviso"),
                                      QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
                return;
            }
        }
    } catch (const Recusa& r) {
        core::dialogos().aviso(QStringLiteral("Atenção"), r.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    p_.destino = rbanco->isChecked() ? DestinoConvenio::Banco : DestinoConvenio::Caixa;
    p_.forma = cforma->currentText();
    // Cleared so that the payment carries a bank entry only when the bank is chosen in this very
    // attempt.
    p_.banco.reset();
    if (p_.destino == DestinoConvenio::Banco) {
        // the account is chosen before the posting; its entry commits with the payment
        p_.banco = lancamentoBancarioDoRecebimento(this, amb_.conexoes, p_.valores.total().arredondar(2), p_.caixa.data,
                                                   QStringLiteral("Recebto. Convênio: ") + p_.nomeConvenio);
        // No entry means the choice of account was given up: the dialog stays open and nothing is
        // posted.
        if (!p_.banco)
            return;
    }
    try {
        recibos = pagarConvenio(amb_.conexoes, p_);
    } catch (const std::exception& e) {
        // Unlike the checks above, a failure of the posting closes the dialog as rejected. A
        // Recusa shows its own text, other exceptions a general message.
        const auto* r = dynamic_cast<const Recusa*>(&e);
        core::dialogos().erro(QStringLiteral("Erro"), r ? r->texto() : QStringLiteral("Houve erro no processamento!"));
        reject();
        return;
    }
    if (core::dialogos().pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja imprimir o recibo?")))
        imprimirRecibo();
    accept();
}

void Tfrmconvenio_pgto::imprimirRecibo() {
    // the payment is committed: a failure of the print changes nothing
    try {
        DadosRecibo d;
        d.Conexao = &amb_.conexoes.Conexao;
        d.ConexaoLocal = &amb_.ConexaoLocal;
        d.porta = amb_.portaImpressora;
        d.modeloPadrao = core::configInteiro(amb_.conexoes.Conexao, QStringLiteral("RECIBO_TIPONOTA"));
        ReciboBobina& b = d.bobina;
        b.convenio = true;
        b.empresa = lerEmpresaRecibo(amb_.conexoes.Conexao);
        b.nome = p_.nomeConvenio;
        b.cpf = p_.cnpjConvenio;
        b.liquido = p_.valores.liquido;
        b.desconto = p_.valores.descontoValor;
        b.juros = p_.valores.juros;
        b.total = p_.valores.total().arredondar(2);
        // One payment makes the whole receipt, so the sum equals its total.
        b.soma = b.total;
        // Each receipt of the payment becomes a line with a fixed document number and at most ten
        // characters of the account code.
        for (const Recibo& r : recibos)
            b.linhas.push_back({r.DATA, QStringLiteral("000000"), r.CODCONTA.left(10), r.VALOR_PAGO});
        b.subirPapel = core::configInteiro(amb_.conexoes.Conexao, QStringLiteral("BOBINA_SUBIRPAPEL"));
        b.hoje = amb_.hoje;
        Tfrmcontasreceber_recibo(std::move(d), this).exec();
    } catch (const std::exception& e) {
        // the payment stands; the receipt could not be made, and the user is told why
        core::dialogos().erro(QStringLiteral("Erro"), QStringLiteral("O pagamento foi gravado, mas não foi possível "
                                                                     "emitir o recibo: ") +
                                                          textoErro(e));
    }
}

bool Tfrmconvenio_pgto::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        if (alvo == rdesconto1)
            sairPercentual();
        else if (alvo == rdesconto2)
            sairValor();
        else if (alvo == rdias) {
            // no daily rate reaches this screen: extra days bring no interest
            p_.valores.juros = Moeda();
            mostrarValores();
        }
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // F7 is noticed while one of the three filtered fields has the focus; elsewhere the key
        // takes its usual course.
        if (k->key() == Qt::Key_F7) {
            zerarJuros();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// ---- collection

Tfrmconvenio_receber::Tfrmconvenio_receber(const AmbienteConvenio& amb, QWidget* pai) : QDialog(pai), amb_(amb) {
    setObjectName(QStringLiteral("frmconvenio_receber"));
    setWindowTitle(QStringLiteral("CONTAS RECEBER | Convênio"));
    resize(1100, 620);
    auto* l = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("CONVÊNIO:")));
    locconvenio = new QLineEdit;
    core::campoMaiusculas(locconvenio);
    h->addWidget(locconvenio, 2);
    h->addWidget(new QLabel(QStringLiteral("CÓDIGO:")));
    lcodigo = new QLabel;
    lcodigo->setMinimumWidth(70);
    h->addWidget(lcodigo);
    h->addWidget(new QLabel(QStringLiteral("DATA BASE:")));
    edata = new QLineEdit;
    core::campoData(edata);
    h->addWidget(edata);
    l->addLayout(h);

    paginas = new QTabWidget;
    auto* resumo = new QWidget;
    auto* rl = new QVBoxLayout(resumo);
    gclientes = grade({QStringLiteral("CLIENTE CONVENIADO"), QStringLiteral("TOTAL")}, 0);
    gparcelas = grade({QStringLiteral("VENDA/Nº"), QStringLiteral("DATA COMPRA"), QStringLiteral("DATA VENCIMENTO"),
                       QStringLiteral("VALOR - R$")},
                      0);
    gprodutos_cliente = grade({QStringLiteral("CÓDIGO"), QStringLiteral("PRODUTO"), QStringLiteral("QTDE."),
                               QStringLiteral("UND."), QStringLiteral("UNITÁRIO-R$"), QStringLiteral("DESC-R$"),
                               QStringLiteral("ACRESC.-R$"), QStringLiteral("TOTAL-R$")},
                              1);
    auto* detalhe = new QTabWidget;
    detalhe->addTab(gparcelas, QStringLiteral("PARCELAS"));
    detalhe->addTab(gprodutos_cliente, QStringLiteral("PRODUTOS - TODOS"));
    rl->addWidget(gclientes, 1);
    rl->addWidget(detalhe, 1);
    paginas->addTab(resumo, QStringLiteral(" RESUMO POR CLIENTE "));
    gprodutos = grade({QStringLiteral("CLIENTE"), QStringLiteral("DATA"), QStringLiteral("DOCUMENTO"),
                       QStringLiteral("CÓDIGO"), QStringLiteral("PRODUTO"), QStringLiteral("QTDE."),
                       QStringLiteral("UNITÁRIO-R$"), QStringLiteral("TOTAL-R$")},
                      4);
    paginas->addTab(gprodutos, QStringLiteral("RELAÇÃO DE PRODUTOS"));
    l->addWidget(paginas, 1);

    auto* bl = new QHBoxLayout;
    bfechamento = botao(QStringLiteral("F2 | Fechamento"), "bfechamento");
    bextrato = botao(QStringLiteral("F3 | Extrato"), "bextrato");
    bresumo = botao(QStringLiteral("F4 | Resumo"), "bresumo");
    bsair = botao(QStringLiteral("ESC | Sair"), "bsair");
    for (QPushButton* b : {bfechamento, bextrato, bresumo})
        bl->addWidget(b);
    bl->addStretch();
    bl->addWidget(bsair);
    l->addLayout(bl);

    connect(bfechamento, &QPushButton::clicked, this, &Tfrmconvenio_receber::fechamento);
    connect(bextrato, &QPushButton::clicked, this, &Tfrmconvenio_receber::extrato);
    connect(bresumo, &QPushButton::clicked, this, &Tfrmconvenio_receber::resumo);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    connect(gclientes, &QTableWidget::currentCellChanged, this, [this] { mostrarCliente(); });
    locconvenio->installEventFilter(this);
    edata->installEventFilter(this);
}

QDate Tfrmconvenio_receber::dataBase() const {
    const auto d = core::lerCampoData(edata);
    // Empty and invalid text both become a null QDate, so callers need a single isValid() test.
    return d.estado == core::DataDigitada::Valida ? d.data : QDate();
}

void Tfrmconvenio_receber::escolherConvenio() {
    const QString texto = locconvenio->text().trimmed();
    std::vector<Convenio> achados;
    try {
        // The number of matches decides: none warns, one is taken at once, several open the search
        // window. That window is not given the typed text, and closing it without a choice leaves
        // the current agreement in place.
        achados = buscarConvenios(amb_.conexoes.Conexao, BuscaConvenio::Nome, false, texto);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    if (achados.empty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Convênio não encontrado!"));
        return;
    }
    if (achados.size() == 1) {
        tomarConvenio(achados.front());
        return;
    }
    const auto codigo = cadastros::localizarConvenio(this);
    if (!codigo || codigo->isEmpty())
        return;
    if (const auto c = lerConvenio(amb_.conexoes.Conexao, *codigo)) {
        tomarConvenio(*c);
        gclientes->setFocus();
    }
}

void Tfrmconvenio_receber::tomarConvenio(const Convenio& c) {
    convenio_ = c;
    locconvenio->setText(c.NOME);
    lcodigo->setText(c.CODIGO);
    // The base date must be in the field before filtrar() runs, since filtrar() reads it from
    // there. It is worked out from the closing day and the current day.
    core::mostrarData(edata, dataBaseConvenio(c.DIA_FECHAMENTO, amb_.hoje));
    filtrar();
}

void Tfrmconvenio_receber::filtrar() {
    if (!convenio_ || !dataBase().isValid())
        return;
    try {
        clientes_ = debitosDoConvenio(amb_.conexoes.Conexao, convenio_->CODIGO, dataBase());
        produtos_ = produtosDoConvenio(amb_.conexoes.Conexao, convenio_->CODIGO);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    {
        // Filling the grid and choosing the row would fire currentCellChanged and run
        // mostrarCliente() on a half-filled grid. The blocker ends with this block, and the single
        // call at the end of the method does the work once.
        const QSignalBlocker b(gclientes);
        gclientes->setRowCount(int(clientes_.size()));
        for (int i = 0; i < int(clientes_.size()); ++i)
            linhaGrade(gclientes, i, {clientes_[size_t(i)].NOME, dinheiro(clientes_[size_t(i)].total)}, {1});
        // Row -1 leaves no current client, and mostrarCliente() then empties the detail grids.
        gclientes->setCurrentCell(clientes_.empty() ? -1 : 0, 0);
    }
    gprodutos->setRowCount(int(produtos_.size()));
    for (int i = 0; i < int(produtos_.size()); ++i) {
        const ProdutoConvenio& p = produtos_[size_t(i)];
        linhaGrade(gprodutos, i,
                   {p.nomeCliente, textoData(p.DATA), p.DOCUMENTO, p.CODPRODUTO, p.PRODUTO, quantidade(p.QTDE),
                    dinheiro(p.UNITARIO), dinheiro(p.TOTAL)},
                   {5, 6, 7});
    }
    mostrarCliente();
}

void Tfrmconvenio_receber::mostrarCliente() {
    // The row number doubles as the index into clientes_, which holds as long as the grid keeps
    // the order it was filled in: turning on sorting would show the wrong client's details. The
    // range check covers -1 as well.
    const int r = gclientes->currentRow();
    const ClienteConvenio* c = r >= 0 && r < int(clientes_.size()) ? &clientes_[size_t(r)] : nullptr;
    gparcelas->setRowCount(c ? int(c->parcelas.size()) : 0);
    if (c)
        for (int i = 0; i < int(c->parcelas.size()); ++i) {
            const ParcelaConvenio& p = c->parcelas[size_t(i)];
            linhaGrade(gparcelas, i,
                       {p.CODVENDA + QStringLiteral(" / ") + p.DOCUMENTO, textoData(p.DATA_EMISSAO),
                        textoData(p.DATA_VENCIMENTO), dinheiro(p.VALOR_ATUAL)},
                       {3});
        }
    // The products are picked from the produtos_ already loaded, so changing client costs no
    // query. Their number is not known beforehand, hence the rows are added one at a time, with n
    // as the next row.
    int n = 0;
    gprodutos_cliente->setRowCount(0);
    if (c)
        for (const ProdutoConvenio& p : produtos_)
            if (p.CODCLIENTE == c->CODIGO) {
                gprodutos_cliente->insertRow(n);
                linhaGrade(gprodutos_cliente, n++,
                           {p.CODPRODUTO, p.PRODUTO, quantidade(p.QTDE), p.UNIDADE, dinheiro(p.UNITARIO),
                            dinheiro(p.DESCONTO), dinheiro(p.ACRESCIMO), dinheiro(p.TOTAL)},
                           {2, 4, 5, 6, 7});
            }
}

void Tfrmconvenio_receber::fechamento() {
    if (!convenio_)
        return;
    // The authorisation returns the code of the cash desk that receives the money. An unset
    // callback gives nullopt, the same as a refusal.
    const std::optional<QString> codcaixa =
        amb_.autenticaCaixa ? amb_.autenticaCaixa(QStringLiteral("Recebimento"), 0) : std::nullopt;
    if (!codcaixa) {
        core::dialogos().erro(QStringLiteral("Aviso"), QStringLiteral("Não autorizado!"));
        return;
    }
    std::optional<caixa::Caixa> cx;
    try {
        cx = caixa::lerCaixa(amb_.conexoes.Conexao, *codcaixa);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        return;
    }
    // A desk that does not exist is answered like a closed one.
    if (!cx || cx->situacao != caixa::Aberto) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Este caixa está fechado! Favor verificar..."));
        return;
    }
    // The debts are read again just before the sum, so the payment does not start from figures
    // loaded some time ago.
    filtrar();
    PagamentoConvenio p;
    p.nomeConvenio = convenio_->NOME;
    p.cnpjConvenio = convenio_->CNPJ;
    p.clientes = clientes_;
    p.caixa = *cx;
    // Clients owing 120,00 and 80,50 give a net of 200,50. A sum of zero or less ends here, before
    // the payment dialog.
    for (const ClienteConvenio& c : clientes_)
        p.valores.liquido += c.total;
    if (p.valores.liquido <= Moeda()) {
        core::dialogos().aviso(QStringLiteral("Atenção"),
                               QStringLiteral("Não Há Contas de Convênio na Faixa de Data Base Vencidas! Favor "
                                              "verificar..."));
        return;
    }
    Tfrmconvenio_pgto pgto(amb_, p, this);
    pgto.exec();
    // Read again whether the payment was posted or cancelled, so settled debts leave the grids.
    filtrar();
}

void Tfrmconvenio_receber::extrato() {
    if (!convenio_ || !dataBase().isValid())
        return;
    try {
        // Built from the database with the date now in the field, not from the grids, which follow
        // the date when Enter is pressed there.
        const auto doc = gerarExtratoConvenio(amb_.conexoes.Conexao, amb_.ConexaoLocal, *convenio_, dataBase());
        logar(amb_, QStringLiteral("Abriu Relatorio CONVÊNIO - Extrato de Débito"), 0);
        if (amb_.mostrar)
            amb_.mostrar(doc, windowTitle());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

void Tfrmconvenio_receber::resumo() {
    if (!convenio_ || !dataBase().isValid())
        return;
    try {
        // Same course as extrato(): the log entry is written after the document exists, so a
        // failed generation leaves no entry.
        const auto doc = gerarResumoConvenio(amb_.conexoes.Conexao, amb_.ConexaoLocal, *convenio_, dataBase());
        logar(amb_, QStringLiteral("Abriu Relatorio CONVÊNIO - Resumo dos Débitos"), 0);
        if (amb_.mostrar)
            amb_.mostrar(doc, windowTitle());
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
    }
}

void Tfrmconvenio_receber::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F2: fechamento(); return;
    case Qt::Key_F3: extrato(); return;
    case Qt::Key_F4: resumo(); return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}

bool Tfrmconvenio_receber::eventFilter(QObject* alvo, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter runs the query of the field instead of moving on: the agreement is searched or
            // the debts are filtered. The key is swallowed in both cases so that the dialog does
            // not see it.
            if (alvo == locconvenio)
                escolherConvenio();
            else if (alvo == edata)
                filtrar();
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

}  // namespace financeiro
