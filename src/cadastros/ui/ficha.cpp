/*
 * Gives registration screens a cursor over a list of record codes. Subclasses supply the codes
 * through listarCodigos() and draw one record through mostrarCodigo(); codigos_ and atual_ hold
 * the position, and move buttons, reloads and cancels end in irPara(), which shows the record and
 * refreshes the buttons. Loading waits for the first show or an earlier posicionar() call, since
 * the constructor cannot reach the subclass's virtual methods. aplicarEstado() opens the panels in
 * paineisEdicao_ for editing and closes navigation meanwhile. The rest is shared field factories,
 * date and phone helpers and the duplicate-document check.
 */
#include "cadastros/ui/ficha.h"

#include "cadastros/erro.h"
#include "cadastros/ui/cliente.h"
#include "core/cadastro.h"
#include "core/dialogos.h"
#include "core/modulo.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace cadastros {

Ficha::Ficha(const QString& chaveCodigo, QWidget* pai) : TelaCadastro(chaveCodigo, pai) {
    bprimeiro = new QPushButton(QStringLiteral("|<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">|"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    brelatorios->setObjectName(QStringLiteral("brelatorios"));
    int pos = 0;
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMaximumWidth(40);
        // The four buttons take positions 0 to 3 in list order, ahead of what the base already put
        // on the bar.
        barraBotoes->insertWidget(pos++, b);
    }
    brelatorios->setAutoDefault(false);
    brelatorios->setFocusPolicy(Qt::NoFocus);
    // Goes in just before the bar's last item, which stays last.
    barraBotoes->insertWidget(barraBotoes->count() - 1, brelatorios);
    connect(bprimeiro, &QPushButton::clicked, this, [this] { irPara(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { irPara(atual_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { irPara(atual_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { irPara(int(codigos_.size()) - 1); });
}

// The part after the base call runs once, so a screen hidden and shown again keeps its record.
void Ficha::showEvent(QShowEvent* e) {
    TelaCadastro::showEvent(e);
    if (mostrado_)
        return;
    mostrado_ = true;
    recarregar(codigoAtual());
    // a caller that wants the screen on one record leaves its code in vsql_localizar
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vposicionar) {
        posicionar(m.vsql_localizar);
        // Cleared so that the request is used once and does not move the next screen that opens.
        m.vposicionar = false;
    }
}

QHBoxLayout* Ficha::linha(std::initializer_list<QWidget*> widgets) {
    auto* l = new QHBoxLayout;
    for (QWidget* w : widgets)
        l->addWidget(w);
    return l;
}

// With r at 4 the rows land on 5, 6 and 7, and r comes back as 7.
void Ficha::linhasEndereco(QGridLayout* g, int& r, QWidget* endereco, QWidget* numero, QWidget* bairro, QWidget* cep,
                           QWidget* cidade, QWidget* botaoCidade, QWidget* uf) {
    g->addWidget(new QLabel(QStringLiteral("Endereço:")), ++r, 0);
    g->addWidget(endereco, r, 1);
    g->addWidget(new QLabel(QStringLiteral("Nº:")), r, 2);
    g->addWidget(numero, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Bairro:")), ++r, 0);
    g->addWidget(bairro, r, 1);
    g->addWidget(new QLabel(QStringLiteral("CEP:")), r, 2);
    g->addWidget(cep, r, 3);
    g->addWidget(new QLabel(QStringLiteral("Cidade:")), ++r, 0);
    g->addLayout(linha({cidade, botaoCidade}), r, 1);
    g->addWidget(new QLabel(QStringLiteral("UF:")), r, 2);
    g->addWidget(uf, r, 3);
}

bool Ficha::teclaPropria(QKeyEvent* e) {
    if (!editando() && e->key() == Qt::Key_F7) {
        brelatorios->click();
        return true;
    }
    return false;
}

bool Ficha::aoAlterar() {
    if (codigoAtual().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    return true;
}

QString Ficha::codigoAtual() const {
    return atual_ >= 0 && atual_ < codigos_.size() ? codigos_.at(atual_) : QString();
}

// Loads the list when it is empty, so it can be called before the first show. An unknown code
// returns false without a further move.
bool Ficha::posicionar(const QString& codigo) {
    if (codigos_.isEmpty())
        recarregar();
    const int i = int(codigos_.indexOf(codigo));
    if (i < 0)
        return false;
    irPara(i);
    return true;
}

// A failed query counts as an empty list. The record in manter is sought again by code, since its
// index may have changed; if it is gone, the first record is shown.
void Ficha::recarregar(const QString& manter) {
    try {
        codigos_ = listarCodigos();
    } catch (const db::Erro& e) {
        codigos_.clear();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
    const int i = int(codigos_.indexOf(manter));
    atual_ = -1;
    irPara(i >= 0 ? i : 0);
}

void Ficha::irPara(int indice) {
    // std::clamp needs an upper bound not below the lower one; with no codes it would be -1, so
    // the empty list is handled apart.
    if (codigos_.isEmpty()) {
        atual_ = -1;
        mostrarCodigo(QString());
    } else {
        // With 5 codes, index 5 becomes 4 and index -1 becomes 0. If the read then fails, atual_
        // still stands on the new index.
        atual_ = std::clamp(indice, 0, int(codigos_.size()) - 1);
        try {
            mostrarCodigo(codigos_.at(atual_));
        } catch (const db::Erro& e) {
            core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        }
    }
    atualizarNavegacao();
}

// On the first of 3 records only the two forward buttons are enabled; while editing, or with no
// records, all four are off.
void Ficha::atualizarNavegacao() {
    const bool ed = editando();
    const int n = int(codigos_.size());
    bprimeiro->setEnabled(!ed && n > 0 && atual_ > 0);
    banterior->setEnabled(!ed && n > 0 && atual_ > 0);
    bproximo->setEnabled(!ed && n > 0 && atual_ < n - 1);
    bultimo->setEnabled(!ed && n > 0 && atual_ < n - 1);
    brelatorios->setEnabled(!ed);
}

void Ficha::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    for (QWidget* w : paineisEdicao_)
        w->setEnabled(ed);
    atualizarNavegacao();
}

void Ficha::aoRecarregar() { recarregar(codigoAtual()); }

// Shows the record again from storage, which overwrites what was typed in the card.
void Ficha::aoCancelar() { irPara(atual_); }

// An ErroCadastro brings its own title and column; other errors get a general title and an empty
// column, so the caller has no field to focus.
QString Ficha::mostrarErro(const core::Erro& e) {
    if (const auto* c = dynamic_cast<const ErroCadastro*>(&e)) {
        core::dialogos().erro(c->titulo(), c->texto());
        return c->campo();
    }
    core::dialogos().erro(QStringLiteral("Atenção"), e.texto());
    return {};
}

QLineEdit* Ficha::edit(int largura, bool somenteDigitos) {
    auto* e = new QLineEdit;
    e->setMaxLength(largura);
    if (somenteDigitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QLineEdit* Ficha::somenteLeitura() {
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QPushButton* Ficha::botaoBusca() {
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(30);
    return b;
}

QComboBox* Ficha::lista(const QStringList& itens, bool editavel) {
    auto* c = new QComboBox;
    c->setEditable(editavel);
    // The blank first item lets a field without a value show as empty.
    c->addItem(QString());
    c->addItems(itens);
    return c;
}

// A blank date passes, so dates are optional; "31/02/2024" fails because there is no such day.
bool Ficha::dataValida(const QString& t) {
    // an untouched mask reads "//" or "  /  /    "
    QString resto = t;
    resto.remove(QRegularExpression(QStringLiteral("[/ _]")));
    return resto.isEmpty() || QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy")).isValid();
}

QString Ficha::textoData(const QDateTime& d) {
    return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Blank or invalid text gives a null QDateTime; a valid day is set at midnight.
QDateTime Ficha::lerData(const QString& t) {
    const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// "11987654321" becomes "(11)98765-4321" and "1133334444" becomes "(11)3333-4444"; text that
// already has a dash is left as typed.
void Ficha::formatarTelefone(QLineEdit* campo) {
    const QString t = campo->text().trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('-')))
        return;
    QString digitos;
    for (const QChar c : t)
        if (c.isDigit())
            digitos += c;
    if (digitos.size() > 11)
        return;  // nothing a mask could hold without dropping digits
    campo->setText(core::formatarMascara(
        digitos, digitos.size() == 11 ? QStringLiteral("(99)99999-9999") : QStringLiteral("(99)9999-9999")));
}

bool Ficha::conferirData(QLineEdit* campo) {
    if (dataValida(campo->text()))
        return true;
    core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
    campo->setFocus();
    return false;
}

std::optional<CidadeFicha> escolherCidadeFicha(QWidget* pai) {
    core::frmmodulo().vsql_localizar.clear();
    const auto c = localizarCidade(pai);
    if (!c)
        return std::nullopt;
    return CidadeFicha{c->cidade, c->uf, c->ibge, c->cod_municipio_ibge};
}

bool Ficha::conferirDocumentoUnico(QLineEdit* campo, const QString& cadastro,
                                   const std::function<QString(const QString&)>& formatar,
                                   const std::function<std::optional<QString>(const QString&)>& codigoComDocumento) {
    if (campo->text().trimmed().isEmpty())
        return true;
    try {
        campo->setText(formatar(campo->text()));
    } catch (const core::Erro& e) {
        mostrarErro(e);
        campo->setFocus();
        return false;
    }
    // The search goes by document alone, so a stored record being changed would find itself; only
    // inserts are checked.
    if (estado() != core::EstadoCadastro::Incluindo)
        return true;
    const std::optional<QString> outro = codigoComDocumento(campo->text());
    if (!outro)
        return true;
    if (core::dialogos().pergunta(QStringLiteral("Atenção"),
                                  QStringLiteral("Existe um %1 cadastrado com este CNPJ/CPF! Deseja cancelar esta ficha "
                                                 "de cadastro e ir até a ficha deste %1?")
                                      .arg(cadastro),
                                  false)) {
        // The insert has to end first; posicionar() then makes the other record current and
        // alterar() opens that one for editing.
        cancelar();
        posicionar(*outro);
        alterar();
    } else {
        campo->clear();
        campo->setFocus();
    }
    return false;
}

}  // namespace cadastros
