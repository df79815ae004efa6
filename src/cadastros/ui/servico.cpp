/*
 * Shows one service at a time from a list held in memory and lets the user browse, create, change
 * and delete. recarregar fills servicos_ from the database, atual_ is the position in it, and
 * irPara sets that position and fills the fields through mostrar. Saving goes the other way:
 * aoGravar checks the typed amounts, lerCampos builds a Servico and gravarServico stores it. After
 * a save or a delete the whole list is read again and the position is found anew. The checks made
 * on leaving a field do not stop a save by themselves.
 */
#include "cadastros/ui/servico.h"

#include "cadastros/erro.h"
#include "cadastros/ui/grupo_servico.h"
#include "cadastros/ui/lista_relatorio.h"
#include "cadastros/ui/loc_grupo_servico.h"
#include "cadastros/ui/xloc_servico.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/numeros.h"
#include "core/ui/teclado.h"
#include "moeda/moeda.h"
#include "core/relatorios.h"
#include "core/ui/direitos_controles.h"
#include "db/erro.h"
#include "platform/mascara.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace cadastros {

namespace {

const QString kMascaraValor = QStringLiteral("###,###,##0.00");

ConexoesCliente conexoes() {
    core::Tfrmmodulo& m = core::frmmodulo();
    return ConexoesCliente{m.Conexao, m.econexao2, m.conn};
}

void mostrarErro(const core::Erro& e) {
    if (const auto* c = dynamic_cast<const ErroCadastro*>(&e))
        core::dialogos().erro(c->titulo(), c->texto());
    else
        core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
}

// A typed amount; text that is no number counts as no amount (0).
double numero(const QLineEdit* e) {
    const auto v = core::Moeda::deDigitado(e->text().trimmed());
    return v ? v->toDouble() : 0;
}

QString valor(double v) { return platform::formatarMascara(v, kMascaraValor); }

// Unlike numero, keeps the amount as Moeda without passing through double. Blank or unreadable
// text gives a default Moeda; when saving, aoGravar has already refused the unreadable case, so
// there the fallback only covers a blank field.
core::Moeda dinheiro(const QLineEdit* e) { return core::Moeda::deDigitado(e->text().trimmed()).value_or(core::Moeda()); }

}  // namespace

Tfrmservico::Tfrmservico(QWidget* pai) : TelaCadastro(QStringLiteral("000011"), pai) {
    setObjectName(QStringLiteral("frmservico"));
    setWindowTitle(QStringLiteral("SERVIÇOS | Ficha de Cadastro"));
    resize(640, 300);

    auto* form = new QFormLayout;
    ecodigo = new QLineEdit;
    ecodigo->setReadOnly(true);
    ecodigo->setMaximumWidth(90);
    eservico = new QLineEdit;
    eservico->setMaxLength(50);
    ecodgrupo = new QLineEdit;
    ecodgrupo->setMaxLength(6);
    ecodgrupo->setMaximumWidth(90);
    bgrupo = new QPushButton(QStringLiteral("..."));
    bgrupo->setAutoDefault(false);
    bgrupo->setMaximumWidth(32);
    egrupo = new QLineEdit;
    egrupo->setReadOnly(true);
    egrupo->setFocusPolicy(Qt::NoFocus);
    evalor = new QLineEdit;
    evalor->setMaximumWidth(140);
    core::campoNumerico(evalor);
    ecomissao = new QLineEdit;
    ecomissao->setMaximumWidth(140);
    core::campoNumerico(ecomissao);
    auto* linhaGrupo = new QHBoxLayout;
    linhaGrupo->addWidget(ecodgrupo);
    linhaGrupo->addWidget(bgrupo);
    linhaGrupo->addWidget(egrupo, 1);
    form->addRow(QStringLiteral("Código:"), ecodigo);
    form->addRow(QStringLiteral("Serviço:"), eservico);
    form->addRow(QStringLiteral("Grupo:"), linhaGrupo);
    form->addRow(QStringLiteral("Valor R$:"), evalor);
    form->addRow(QStringLiteral("Comissão %:"), ecomissao);
    corpo->addLayout(form);
    corpo->addStretch();

    bprimeiro = new QPushButton(QStringLiteral("|<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">|"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    bgrupos = new QPushButton(QStringLiteral("F8 | Grupos"));
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, brelatorios, bgrupos}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        // The last two items of the bar stay last: each button goes in just before them. The count
        // grows with every insertion, so the six keep this order; with 8 items the first lands at
        // index 6 and the second at 7.
        barraBotoes->insertWidget(barraBotoes->count() - 2, b);
    }
    connect(bprimeiro, &QPushButton::clicked, this, [this] { irPara(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { irPara(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { irPara(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { irPara(int(servicos_.size()) - 1); });
    connect(brelatorios, &QPushButton::clicked, this, [this] { Tfrmlista_servicos2(this).exec(); });
    connect(bgrupos, &QPushButton::clicked, this, [this] { abrirGrupos(); });
    connect(bgrupo, &QPushButton::clicked, this, [this] { escolherGrupo(); });

    definirExclusao({}, 0);  // the release is asked by the delete itself
    prepararCampos(this);
    if (core::frmmodulo().vramo_atividade == 5)
        setWindowTitle(QStringLiteral("Serviços"));
    recarregar();
    irPara(0);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Serviços"));
    aplicarEstado(core::EstadoCadastro::Navegando);
}

QString Tfrmservico::codigoAtual() const { return ecodigo->text(); }

// Only replaces the list. atual_ keeps its old value and may not fit the new list until irPara
// runs, so callers follow this with irPara or posicionar. A failed read empties the list, so no
// stale services can be browsed.
void Tfrmservico::recarregar() {
    try {
        servicos_ = lerServicos(core::frmmodulo().Conexao);
    } catch (const db::Erro& e) {
        servicos_.clear();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

// The one place that assigns atual_; -1 stands for an empty list. The empty case must be handled
// first, as std::clamp is undefined when its upper bound (here -1) is below the lower. With 3
// services, 3 becomes 2 and -1 becomes 0.
void Tfrmservico::irPara(int i) {
    if (servicos_.isEmpty()) {
        atual_ = -1;
        mostrar(Servico{});
        return;
    }
    atual_ = std::clamp(i, 0, int(servicos_.size()) - 1);
    mostrar(servicos_.at(atual_));
}

bool Tfrmservico::posicionar(const QString& codigo) {
    for (int i = 0; i < servicos_.size(); ++i)
        if (servicos_[i].CODIGO == codigo) {
            irPara(i);
            return true;
        }
    return false;
}

void Tfrmservico::mostrar(const Servico& s) {
    ecodigo->setText(s.CODIGO);
    eservico->setText(s.SERVICO);
    ecodgrupo->setText(s.CODGRUPO);
    egrupo->setText(s.GRUPO);
    evalor->setText(s.CODIGO.isEmpty() ? QString() : core::textoMascara(s.VALOR, kMascaraValor));
    ecomissao->setText(s.CODIGO.isEmpty() ? QString() : valor(s.COMISSAO));
}

Servico Tfrmservico::lerCampos() const {
    // An edit starts from the loaded row so that members with no field of their own keep their
    // values; a new service starts from an empty one. GRUPO is not read back: only the group's
    // code is taken from the screen.
    Servico s = atual_ >= 0 && estado() == core::EstadoCadastro::Editando ? servicos_.at(atual_) : Servico{};
    s.CODIGO = ecodigo->text();
    s.SERVICO = eservico->text().trimmed();
    s.CODGRUPO = ecodgrupo->text().trimmed();
    s.VALOR = dinheiro(evalor);
    s.COMISSAO = numero(ecomissao);
    return s;
}

// The drawn code goes into the read-only field, from which lerCampos later takes it. atual_ is
// left alone, so that aoCancelar can return to the service shown before.
bool Tfrmservico::aoIncluir() {
    Servico s;
    s.CODIGO = sortearCodigo();
    mostrar(s);
    eservico->setFocus();
    return true;
}

bool Tfrmservico::aoAlterar() {
    if (ecodigo->text().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    eservico->setFocus();
    return true;
}

bool Tfrmservico::aoGravar() {
    // a value that does not read under the program's formats is refused, never saved as 0
    for (auto [campo, nome] : {std::pair{evalor, "Valor"}, std::pair{ecomissao, "Comissão"}}) {
        if (!campo->text().trimmed().isEmpty() && !core::Moeda::deDigitado(campo->text())) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Valor inválido no campo %1: %2")
                                                                   .arg(QString::fromUtf8(nome), campo->text()));
            campo->setFocus();
            return false;
        }
    }
    Servico s = lerCampos();
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    try {
        // Sends the row as loaded along with the typed one; a new service has none and sends
        // core::linhaNova. The pointer into servicos_ holds for the call because the list is
        // replaced only afterwards.
        gravarServico(conexoes(), s, novo, operadorAtual(), novo || atual_ < 0 ? core::linhaNova : &servicos_.at(atual_));
    } catch (const core::RegistroAlterado&) {
        // Left to the caller. Handlers are tried in order, so this one has to stay ahead of the
        // general core::Erro handler, which could turn it into a message and a false.
        throw;
    } catch (const core::Erro& e) {
        // the edit stays as typed; the focus goes where the message points
        mostrarErro(e);
        const auto* r = dynamic_cast<const ErroCadastro*>(&e);
        if (r && r->campo() == QLatin1String("SERVICO"))
            eservico->setFocus();
        else if (r && r->campo() == QLatin1String("CODGRUPO"))
            ecodgrupo->setFocus();
        else if (r && r->campo() == QLatin1String("VALOR"))
            evalor->setFocus();
        return false;
    }
    // Read before searching: a new service is not in the old list, and a renamed one may come back
    // at another index.
    recarregar();
    posicionar(s.CODIGO);
    return true;
}

void Tfrmservico::aoCancelar() { irPara(atual_); }

// Goes by code because the index may mean another service after the reload. If the code is gone,
// the old index is used, clamped to the new size.
void Tfrmservico::aoRecarregar() {
    const QString codigo = codigoAtual();
    recarregar();
    if (!posicionar(codigo))
        irPara(atual_);
}

void Tfrmservico::aoExcluir() {
    if (atual_ < 0)
        return;
    const int antes = atual_;
    try {
        excluirServico(conexoes(), servicos_.at(atual_), operadorAtual(), core::autenticaInstalada());
    } catch (const core::Erro& e) {
        mostrarErro(e);
    }
    recarregar();
    // The old index now falls on the service that followed the deleted one, or on the new last:
    // after deleting index 4 of 5, irPara(4) shows index 3.
    irPara(antes);
}

void Tfrmservico::aoLocalizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    // vretorno1 belongs to the module and outlives this dialog. Without the clearing, a code left
    // from an earlier search would be taken as the choice when the dialog sets nothing.
    m.vretorno1.clear();
    Tfrmxloc_servico d(this);
    d.exec();
    if (!m.vretorno1.isEmpty())
        posicionar(m.vretorno1);
}

void Tfrmservico::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (QLineEdit* e : {eservico, ecodgrupo, evalor, ecomissao})
        e->setReadOnly(!ed);
    bgrupo->setEnabled(ed);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, brelatorios, bgrupos})
        b->setEnabled(!ed);
}

void Tfrmservico::aoSairCampo(QWidget* campo) {
    const QString atencao = QStringLiteral("Atenção");
    if (campo == eservico) {
        if (eservico->text().trimmed().isEmpty()) {
            core::dialogos().erro(atencao, QStringLiteral("Favor informar um nome válido para este registro!"));
            // The zero timer runs after the current focus change is finished; setting the focus
            // directly here could be undone by that change.
            QTimer::singleShot(0, eservico, [this] { eservico->setFocus(); });
        }
    } else if (campo == evalor || campo == ecomissao) {
        if (!evalor->text().trimmed().isEmpty())
            evalor->setText(core::textoMascara(dinheiro(evalor), kMascaraValor));
        if (!ecomissao->text().trimmed().isEmpty())
            ecomissao->setText(valor(numero(ecomissao)));
        if (dinheiro(evalor).ehZero()) {
            core::dialogos().erro(atencao, QStringLiteral("Favor informar o valor do Serviço!"));
            QTimer::singleShot(0, evalor, [this] { evalor->setFocus(); });
        }
    } else if (campo == ecodgrupo) {
        const QString codigo = codigoGrupoServico(ecodgrupo->text());
        ecodgrupo->setText(codigo);
        // This code stands for no group: the lookup is skipped and the search button gets the
        // focus.
        if (codigo == QLatin1String("000000")) {
            egrupo->clear();
            QTimer::singleShot(0, bgrupo, [this] { bgrupo->setFocus(); });
            return;
        }
        std::optional<QString> nome;
        try {
            nome = grupoServico(core::frmmodulo().Conexao, codigo);
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
            return;
        }
        if (nome) {
            egrupo->setText(*nome);
            QTimer::singleShot(0, evalor, [this] { evalor->setFocus(); });
        } else {
            egrupo->clear();
            core::dialogos().aviso(QStringLiteral("Erro"), QStringLiteral("Registro não encontrado!!"));
            // Deferred so that this handler returns before the modal picker opens.
            QTimer::singleShot(0, this, [this] { escolherGrupo(); });
        }
    }
}

void Tfrmservico::escolherGrupo() {
    Tfrmloc_grupo_servico d(this);
    d.exec();
    if (const auto linha = d.escolhido()) {
        ecodgrupo->setText(linha->value(QStringLiteral("CODIGO")).toString());
        egrupo->setText(linha->value(QStringLiteral("GRUPO")).toString());
        evalor->setFocus();
    }
}

void Tfrmservico::abrirGrupos() {
    Tfrmgrupo_servico(this).exec();
    // a renamed group shows at once
    const QString codigo = ecodigo->text();
    recarregar();
    if (!posicionar(codigo))
        irPara(atual_);
}

// Returns true for a key dealt with here. While editing, F7 and F8 are not taken, which matches
// the buttons disabled by aplicarEstado.
bool Tfrmservico::teclaPropria(QKeyEvent* e) {
    if (editando()) {
        // Enter in the commission field goes to "Gravar"
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && ecomissao->hasFocus()) {
            bgravar->setFocus();
            return true;
        }
        return false;
    }
    switch (e->key()) {
    case Qt::Key_F7: brelatorios->click(); return true;
    case Qt::Key_F8: bgrupos->click(); return true;
    default: return false;
    }
}

}  // namespace cadastros
