/*
 * Turns open instalments into a renegotiated plan and prints its slips in the same step. The
 * dialog extends the renegotiation screen with the issuer panel and two note lines, and replaces
 * what its save button does. gravarBoletos() collects the issuer, dates, net amount and plan,
 * posts them through renegociar(), and then prints with the code that came back. Posting comes
 * first because the slips are printed from that code.
 */
#include "financeiro/ui/contasreceber_boleto.h"

#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/ui/campos.h"
#include "financeiro/ui/contasreceber_cedente.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace financeiro {

namespace {

QString textoErro(const std::exception& e) {
    if (const auto* c = dynamic_cast<const core::Erro*>(&e))
        return c->texto();
    return QString::fromUtf8(e.what());
}

}  // namespace

QStringList linhasNotas(const QStringList& codigos) {
    QString primeira, segunda;
    for (const QString& c : codigos) {
        // The length is tested before the code is added and counts the leading ", ", so the line
        // can end beyond 74. With six-character codes each adds 8: after nine the size is 72, the
        // tenth still goes in and makes 80, or 78 once the prefix is cut, and the eleventh opens
        // the second line.
        if (primeira.size() <= 74)
            primeira += QStringLiteral(", ") + c;
        else
            segunda += QStringLiteral(", ") + c;
    }
    for (QString* l : {&primeira, &segunda})
        if (l->startsWith(QStringLiteral(", ")))
            l->remove(0, 2);
    return {primeira, segunda};
}

Tfrmcontasreceber_boleto::Tfrmcontasreceber_boleto(Conexoes c, Renegociacao base, const ValoresRenegociacao& valores,
                                                   const QStringList& notas, QWidget* pai)
    : Tfrmcontasreceber_renegociar(c, base, valores, pai), conexoes_(c), base_(std::move(base)) {
    setObjectName(QStringLiteral("frmcontasreceber_boleto"));
    setWindowTitle(QStringLiteral("CONTAS A RECEBER | Gerar Boletos"));
    painel = new PainelCedente;
    enotas1 = new QLineEdit(notas.value(0));
    enotas2 = new QLineEdit(notas.value(1));
    auto* notasForm = new QFormLayout;
    notasForm->addRow(QStringLiteral("Nº Notas:"), enotas1);
    notasForm->addRow(QStringLiteral("Nº Notas:"), enotas2);
    // The cast relies on the base dialog having a QVBoxLayout; count() is read again for each
    // insertion, so the notes land below the panel.
    auto* l = static_cast<QVBoxLayout*>(layout());
    // the issuer and the notes sit between the plan and the buttons
    l->insertWidget(l->count() - 1, painel);
    l->insertLayout(l->count() - 1, notasForm);
    resize(760, 720);

    // Null receiver and slot drop every connection of the click, so the base dialog's own saving
    // does not run alongside gravarBoletos().
    disconnect(bgravar, &QPushButton::clicked, nullptr, nullptr);
    connect(bgravar, &QPushButton::clicked, this, &Tfrmcontasreceber_boleto::gravarBoletos);
    connect(enotas1, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(enotas2, &QLineEdit::returnPressed, bgravar, qOverload<>(&QWidget::setFocus));
    for (QLineEdit* e : {painel->einstrucao1, painel->einstrucao2, painel->einstrucao3})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

void Tfrmcontasreceber_boleto::gravarBoletos() {
    recalcular();
    painel->sair();
    const QVariantMap* cedente = painel->escolhido();
    // sair() stays silent on an empty box, so that case is reported here; for a name it could not
    // find it has already shown the message.
    if (!cedente) {
        if (painel->COMBOCEDENTE->currentText().trimmed().isEmpty())
            core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Cedente/Conta não localizado!"));
        painel->COMBOCEDENTE->setFocus();
        return;
    }
    Renegociacao r = base_;
    r.emissao = core::lerCampoData(DateEdit1).data;
    r.liquido = core::Moeda::deDigitado(rliquido->text().trimmed()).value_or(core::Moeda());
    r.plano = plano();
    for (const LinhaPlano& p : r.plano)
        if (!p.VENCIMENTO.date().isValid()) {
            core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Data Inválida"));
            grade->setFocus();
            return;
        }
    const QString codigoCedente = cedente->value(QStringLiteral("CODIGO")).toString();
    // TIPO 1 prints through the slip component; another type, or text that is not a number (toInt
    // gives 0), goes to the pre-printed form on the printer port.
    const bool componente = cedente->value(QStringLiteral("TIPO")).toString().trimmed().toInt() == 1;
    try {
        r.tipoBoleto = formaPagamentoBoleto(conexoes_.Conexao);
        r.codcedente = codigoCedente;
        codigoNovo = renegociar(conexoes_, r);
    } catch (const Recusa& e) {
        // A refusal leaves the dialog open for correction, while the other failures below close it
        // as rejected.
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"), textoErro(e));
        reject();
        return;
    }
    // The plan is committed; a slip that does not print leaves it in place and says so.
    const QStringList notas{enotas1->text(), enotas2->text()};
    try {
        if (componente)
            boletosRenegociacao(conexoes_.Conexao, codigoCedente, r.codcliente, codigoNovo, painel->instrucoes(), notas,
                                opcoes);
        else
            preImpressoRenegociacao(conexoes_.Conexao, codigoCedente, r.codcliente, codigoNovo, painel->instrucoes(),
                                    notas, core::frmmodulo().vporta_impressora);
    } catch (const std::exception& e) {
        core::dialogos().erro(QStringLiteral("Erro"),
                              QStringLiteral("A renegociação foi gravada (código %1), mas os boletos não foram "
                                             "impressos:\r\n%2").arg(codigoNovo, textoErro(e)));
    }
    // Reached after a print failure too, since the new plan exists either way.
    accept();
}

}  // namespace financeiro
