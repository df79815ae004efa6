/*
 * Builds the dialog that asks for an output-invoice report and hands the answers to the code that
 * generates it. The choices travel as a PedidoNotaSaida made by pedido(); bimprimirClick passes it
 * to gerarRelatorioNotaSaida with the module's two connections, then gives the finished document
 * to mostrar. Editing a template depends on the chosen report alone, so BitBtn1Click skips the
 * request and looks the model up by index.
 */
#include "fiscal/ui/lista_notasaida.h"

#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/ui/visualizador.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal {

namespace {

// The item order is a contract: pedido() sends the selected index, not the text, so reordering a
// list changes what a choice means. The combo has no parent here; the dialog's layout adopts it
// later.
QComboBox* lista(const QStringList& itens, const char* nome) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    return c;
}

}  // namespace

Tfrmlista_notasaida::Tfrmlista_notasaida(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_notasaida"));
    setWindowTitle(QStringLiteral("EMISSÃO DE NOTAS FISCAIS | Relatórios"));
    // Set in the constructor, so a replacement has to be assigned after the dialog exists;
    // windowTitle() is read at the moment of showing.
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    combo_relatorio = lista(relatoriosNotaSaida(), "combo_relatorio");
    combo_ordem = lista(ordensNotaSaida(), "combo_ordem");
    combo_situacao = lista(situacoesNotaSaida(), "combo_situacao");
    combo_movimento = lista(movimentosNotaSaida(), "combo_movimento");
    const auto [inicio, fim] = periodoInicialNotaSaida(QDate::currentDate());
    DateEdit1 = caixa::campoData(inicio, "DateEdit1");
    DateEdit2 = caixa::campoData(fim, "DateEdit2");
    QHBoxLayout* periodo = caixa::linhaPeriodo(DateEdit1, DateEdit2, QStringLiteral("a"));
    ecfop = new QLineEdit;
    ecfop->setObjectName(QStringLiteral("ecfop"));
    ecfop->setMaxLength(5);
    ecfop->setMaximumWidth(90);
    form->addRow(QStringLiteral("Relatório:"), combo_relatorio);
    form->addRow(QStringLiteral("Ordem:"), combo_ordem);
    form->addRow(QStringLiteral("Período:"), periodo);
    form->addRow(QStringLiteral("Situação:"), combo_situacao);
    form->addRow(QStringLiteral("Movimento:"), combo_movimento);
    form->addRow(QStringLiteral("CFOP:"), ecfop);
    raiz->addLayout(form);
    raiz->addStretch();
    const caixa::RodapeRelatorio rodape = caixa::rodapeRelatorio(*this, raiz, "bimprimir", "BitBtn1");
    bimprimir = rodape.visualizar;
    BitBtn1 = rodape.editar;
    bfechar = rodape.fechar;

    // Enter in the choices and the dates moves to the next field, and from the CFOP to "Visualizar"
    caixa::enterAvanca(*this, {combo_relatorio, combo_ordem, DateEdit1, DateEdit2, combo_situacao, combo_movimento,
                               ecfop}, bimprimir);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmlista_notasaida::bimprimirClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmlista_notasaida::BitBtn1Click);
    // The height follows the layout while the width is at least 531: a hint of 480x300 becomes
    // 531x300, and one of 600x300 stays as it is.
    setFixedSize(sizeHint().expandedTo(QSize(531, 0)));
}

PedidoNotaSaida Tfrmlista_notasaida::pedido() const {
    PedidoNotaSaida p;
    p.relatorio = combo_relatorio->currentIndex();
    p.ordem = combo_ordem->currentIndex();
    p.situacao = combo_situacao->currentIndex();
    p.movimento = combo_movimento->currentIndex();
    p.inicio = DateEdit1->date();
    p.fim = DateEdit2->date();
    p.cfop = ecfop->text();
    return p;
}

void Tfrmlista_notasaida::bimprimirClick() {
    core::Tfrmmodulo& m = core::frmmodulo();
    platform::Documento doc;
    try {
        doc = gerarRelatorioNotaSaida(m.Conexao, m.ConexaoLocal, pedido());
    } catch (const platform::ErroRelatorio& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), e.texto());
        return;
    } catch (const std::exception& e) {
        // The failure may have left a transaction open, so it is undone before the message box
        // waits for the user.
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (mostrar)
        mostrar(doc);
}

void Tfrmlista_notasaida::BitBtn1Click() { core::editarRelatorio(modeloNotaSaida(combo_relatorio->currentIndex())); }

}  // namespace fiscal
