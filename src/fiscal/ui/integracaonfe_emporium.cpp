/*
 * Asks for a coupon, date, point-of-sale number and customer document, and imports the matching
 * sale as an invoice. abrirIntegracaoPdv turns the settings into access data and runs the window.
 * The first show tries to connect to the outside database, and Importar checks the request,
 * connects if that has not succeeded yet, and passes both sides' connections to importarVendaPdv.
 * A refusal or error leaves the window open for another try; success closes it.
 */
#include "fiscal/ui/integracaonfe_emporium.h"

#include "core/configuracao_local.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "fiscal/integracao_pdv.h"
#include "fiscal/nfe_configuracao.h"
#include "fiscal/ui/arrasto_titulo.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace fiscal {

namespace {
const QString kTitulo = QStringLiteral("Integração NFE | Emporium");
}

Tfrmintegracaonfe_emporium::Tfrmintegracaonfe_emporium(const AcessoPdv& acesso, QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::FramelessWindowHint), acesso_(acesso) {
    setObjectName(QStringLiteral("frmintegracaonfe_emporium"));
    setWindowTitle(kTitulo);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 8);

    ptitulo = new QWidget;
    ptitulo->setObjectName(QStringLiteral("ptitulo"));
    ptitulo->setAutoFillBackground(true);
    ptitulo->setStyleSheet(
        QStringLiteral("#ptitulo { background:#1F3C66; } QLabel { color:white; font-weight:bold; }"));
    auto* lt = new QHBoxLayout(ptitulo);
    lt->setContentsMargins(8, 6, 8, 6);
    lt->addWidget(new QLabel(kTitulo), 1);
    // Without a system frame the window could not be dragged. The filter belongs to `ptitulo`, so
    // no pointer is kept.
    new ArrastoTitulo(this, ptitulo);
    ptitulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    l->addWidget(ptitulo);

    auto* campos = new QFormLayout;
    campos->setContentsMargins(12, 8, 12, 0);
    // Builds a field that takes digits only, up to `largura` of them. The pattern also matches an
    // empty text, so a field may be left blank here; conferirPedidoVendaPdv judges the request as
    // a whole.
    const auto digitos = [](const char* nome, int largura) {
        auto* e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nome));
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaxLength(largura);
        return e;
    };
    edtcodcupom = digitos("edtcodcupom", 18);
    campos->addRow(QStringLiteral("Código do Cupom:"), edtcodcupom);
    dtpinicio = new QDateEdit(QDate::currentDate());
    dtpinicio->setObjectName(QStringLiteral("dtpinicio"));
    dtpinicio->setCalendarPopup(true);
    dtpinicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campos->addRow(QStringLiteral("Data do Cupom:"), dtpinicio);
    edtpos_number = digitos("edtpos_number", 18);
    campos->addRow(QStringLiteral("Numero do PDV:"), edtpos_number);
    // 14 digits hold a CNPJ; a CPF has 11.
    edtconsumidor = digitos("edtconsumidor", 14);
    campos->addRow(QStringLiteral("CPF/CNPJ Cliente:"), edtconsumidor);
    l->addLayout(campos);

    bimportar = new QPushButton(QStringLiteral("F6 | Localizar e Importar"));
    bimportar->setObjectName(QStringLiteral("bimportar"));
    bsair = new QPushButton(QStringLiteral("ESC | Sair"));
    bsair->setObjectName(QStringLiteral("bsair"));
    // Keeps Enter in a field from clicking a button, which a dialog's push buttons do by default.
    for (QPushButton* b : {bimportar, bsair})
        b->setAutoDefault(false);
    auto* lb = new QHBoxLayout;
    lb->setContentsMargins(12, 4, 12, 0);
    lb->addStretch();
    lb->addWidget(bimportar);
    lb->addWidget(bsair);
    l->addLayout(lb);

    connect(bimportar, &QPushButton::clicked, this, &Tfrmintegracaonfe_emporium::Importar);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(f6, &QShortcut::activated, this, &Tfrmintegracaonfe_emporium::Importar);
    resize(420, sizeHint().height());
    // Must follow the resize, since it uses the final size. On a 1920x1040 area at the origin, a
    // 420x300 window goes to (959,519) - (209,149) = (750,370).
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

Tfrmintegracaonfe_emporium::~Tfrmintegracaonfe_emporium() = default;

// May be called repeatedly: an existing connection is kept. `banco_` is assigned only when the
// constructor succeeds, so after a failure it stays null and the next call tries again.
bool Tfrmintegracaonfe_emporium::conectar() {
    if (banco_)
        return true;
    try {
        banco_ = std::make_unique<BancoPdv>(acesso_);
        return true;
    } catch (const ErroBancoPdv& e) {
        core::dialogos().ExibirDialogo(QStringLiteral("Impossível se conectar a base de dados: ") + e.texto(), QString(),
                                       2);
        return false;
    }
}

void Tfrmintegracaonfe_emporium::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    edtcodcupom->setFocus();
    // Only the first show connects; showing the window again just returns the focus to the coupon
    // field.
    if (mostrada_)
        return;
    mostrada_ = true;
    // The result is ignored on purpose of flow: after a failure the window stays usable and
    // Importar connects again.
    conectar();
}

void Tfrmintegracaonfe_emporium::Importar() {
    auto& d = core::dialogos();
    PedidoVendaPdv p;
    p.cupom = edtcodcupom->text();
    p.data = dtpinicio->date();
    p.pdv = edtpos_number->text();
    p.documento = edtconsumidor->text();
    // Checked before connecting, so a refused request never reaches the outside database.
    if (const auto recusa = conferirPedidoVendaPdv(p)) {
        d.ExibirDialogo(*recusa, kTitulo, 1);
        return;
    }
    // conectar has already told the user why. Past this line `banco_` is not null, which the
    // dereference below needs.
    if (!conectar())
        return;
    auto& m = core::frmmodulo();
    // Each handler shows its message and returns without closing, so the typed values stay. The
    // std::exception handler must remain last, or it would catch the more specific types deriving
    // from it.
    try {
        importarVendaPdv(m.Conexao, m.econexao2, *banco_, p, m.natoperacao, QDateTime::currentDateTime());
    } catch (const RecusaVendaPdv& r) {
        d.ExibirDialogo(r.texto(), kTitulo, 1);
        return;
    } catch (const ErroBancoPdv& e) {
        d.ExibirDialogo(e.texto(), kTitulo, 1);
        return;
    } catch (const db::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const core::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const std::exception& e) {
        d.erro(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
        return;
    }
    // Reached only when the import raised nothing.
    d.ExibirDialogo(QStringLiteral("Nota Fiscal importada com sucesso!"), kTitulo, 2);
    accept();
}

void abrirIntegracaoPdv(const QString& arquivoIni, QWidget* pai) {
    // An empty path falls back to the program's own settings file.
    const ConfiguracaoNFe c =
        lerConfiguracaoNFe(arquivoIni.isEmpty() ? core::arquivoIniPrograma() : arquivoIni).valores;
    AcessoPdv a;
    a.banco = c.dbname;
    a.usuario = c.username;
    a.senha = c.password;
    a.servidor = c.hostname;
    // Surrounding spaces are dropped: " 5432 " gives 5432. An empty or non-numeric text gives 0.
    a.porta = c.port.trimmed().toUInt();
    // The window is a temporary: exec blocks until it closes, then it is destroyed along with its
    // `banco_`.
    Tfrmintegracaonfe_emporium(a, pai).exec();
}

}  // namespace fiscal
