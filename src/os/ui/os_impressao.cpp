/*
 * Builds the print dialog of a service order and carries out the print. The constructor takes
 * printer, company and format masks from the data module, showEvent preselects model and copies
 * from the settings, and imprimir acts on what the user leaves chosen. A model goes one of two
 * ways: text sent straight to the printer port, or a page document handed to the mostrar callback.
 * Public fields may be changed between construction and imprimir, which reads them at that moment.
 */
#include "os/ui/os_impressao.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "os/paginas_os.h"
#include "platform/impressora_bruta.h"
#include "platform/ui/visualizador.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

namespace os {

Tfrmos_impressao::Tfrmos_impressao(db::Conexao& conexao, db::Conexao& econexao2, const QString& terminal, int ramo,
                                   const Ordem& ordem, bool botaoFechar, QWidget* pai)
    : QDialog(pai), conexao_(conexao), econexao2_(econexao2), terminal_(terminal), ramo_(ramo), ordem_(ordem),
      botaoFechar_(botaoFechar) {
    setObjectName(QStringLiteral("frmos_impressao"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    // The position of an entry in this list is its meaning: imprimir casts the combo's index
    // straight to ModeloOS. Entries can't be moved or inserted without changing that enum in step.
    const vendas::apoio::AvisoImpressao a = vendas::apoio::montarAvisoImpressao(
        this, QStringLiteral("Ordem de Serviço"),
        {QStringLiteral("01 - Formulário Contínuo - Razão"), QStringLiteral("02 - Contínuo - OS Fechada (Auto-Peças)"),
         QStringLiteral("03 - Contínuo - OS Aberta (Auto-Peças)"), QStringLiteral("04 - Pré-impresso (Personalizado)"),
         QStringLiteral("05 - A4"), QStringLiteral("06 - Razão (Laser)"),
         QStringLiteral("07 - Formulário Contínuo - Carta (Equipamentos)"),
         QStringLiteral("08 - Razão - OS Aberta (Auto-Peças)"), QStringLiteral("09 - Razão - OS Fechada (Auto-Peças)"),
         QStringLiteral("10 - Formulário Contínuo - Carta (Personalizado)")},
        QStringLiteral("ESC | Sair"));
    ltitulo = a.titulo;
    combo_modelo = a.modelo;
    evias = a.vias;
    evias->setMaximumWidth(80);
    bgravar = a.imprimir;
    bgravar->setObjectName(QStringLiteral("bgravar"));
    bcancelar = a.sair;
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    connect(bgravar, &QPushButton::clicked, this, &Tfrmos_impressao::imprimir);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto* cancelar = new QAction(QStringLiteral("Cancelar"), this);
    cancelar->setShortcut(Qt::Key_Escape);
    connect(cancelar, &QAction::triggered, this, &QDialog::reject);
    addAction(cancelar);
    // With this policy a right click lists the dialog's own actions, so Cancelar is reachable by
    // mouse as well as by Esc.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Without a data module the port and company stay empty and the masks keep the defaults given
    // in the class.
    if (core::temModulo()) {
        const core::Tfrmmodulo& m = core::frmmodulo();
        porta = m.vporta_impressora;
        empresa = {m.vemp_fantasia, m.vemp_endereco, m.vemp_cidade, m.vemp_cep, m.vemp_telefone};
        if (!m.vmascara_valor.isEmpty())
            mascaraValor = m.vmascara_valor;
        if (!m.vmascara_qtde.isEmpty())
            mascaraQtde = m.vmascara_qtde;
        ConexaoLocal = &core::frmmodulo().ConexaoLocal;
    }
    mostrar = [this](const platform::Documento& doc) {
        platform::visualizarRelatorio(this, doc, QStringLiteral("Ordem de Serviço"));
    };
    resize(460, 150);
}

void Tfrmos_impressao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A failed settings read is reported and the dialog stays usable, with model and copies at
    // whatever they held before the failing line.
    try {
        combo_modelo->setCurrentIndex(modeloPreselecionado(core::configInteiro(conexao_, QStringLiteral("OS_TIPONOTA")),
                                                           ramo_, ordem_.ordem.fechada()));
        evias->setValue(core::configInteiro(conexao_, QStringLiteral("OS_QTDE_VIAS_NOTA")));
    } catch (const db::Erro& erro) {
        core::dialogos().erro(QStringLiteral("Erro"), erro.texto());
    }
    combo_modelo->setFocus();
}

void Tfrmos_impressao::imprimir() {
    const int indice = combo_modelo->currentIndex();
    const auto modelo = ModeloOS(indice);
    try {
        // An index of -1, no model chosen, matches neither branch and goes on to accept.
        if (indice >= 0 && modeloTextoImprime(modelo, ramo_)) {
            // The plan rows are read only for a fresh save; with botaoFechar an empty list is
            // passed and the plan query isn't made.
            DadosImpressaoOS d = lerDadosImpressao(
                conexao_, ordem_, botaoFechar_,
                botaoFechar_ ? std::vector<financeiro::LinhaPlano>() : financeiro::lerPlano(econexao2_, terminal_));
            d.empresa = empresa;
            d.mascaraValor = mascaraValor;
            // A valid hora fixes the printed time, which makes the output repeatable; otherwise it
            // is the moment of printing.
            d.hora = hora.isValid() ? hora : QTime::currentTime();
            imprimirOS(porta, modelo, ramo_, d, evias->value());
        } else if (indice >= 0) {
            const std::optional<platform::Documento> doc =
                montarPaginaOS(conexao_, ConexaoLocal, ordem_, modelo, ramo_, {mascaraValor, mascaraQtde});
            if (doc && mostrar)
                mostrar(*doc);
        }
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const platform::ErroImpressora& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    accept();
}

}  // namespace os
