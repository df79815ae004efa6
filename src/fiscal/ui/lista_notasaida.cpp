#include "fiscal/ui/lista_notasaida.h"

#include "caixa/ui/apoio_telas.h"
#include "core/dialogos.h"
#include "core/modulo.h"
#include "core/relatorios.h"
#include "platform/ui/visualizador.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fiscal {

namespace {

QComboBox* lista(const QStringList& itens, const char* nome) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    c->addItems(itens);
    return c;
}

QDateEdit* campoData(const QDate& d, const char* nome) {
    auto* e = new QDateEdit(d);
    e->setObjectName(QString::fromLatin1(nome));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

}  // namespace

Tfrmlista_notasaida::Tfrmlista_notasaida(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmlista_notasaida"));
    setWindowTitle(QStringLiteral("EMISSÃO DE NOTAS FISCAIS | Relatórios"));
    mostrar = [this](const platform::Documento& doc) { platform::visualizarRelatorio(this, doc, windowTitle()); };

    auto* raiz = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    combo_relatorio = lista(relatoriosNotaSaida(), "combo_relatorio");
    combo_ordem = lista(ordensNotaSaida(), "combo_ordem");
    combo_situacao = lista(situacoesNotaSaida(), "combo_situacao");
    combo_movimento = lista(movimentosNotaSaida(), "combo_movimento");
    const auto [inicio, fim] = periodoInicialNotaSaida(QDate::currentDate());
    DateEdit1 = campoData(inicio, "DateEdit1");
    DateEdit2 = campoData(fim, "DateEdit2");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(DateEdit1);
    periodo->addWidget(new QLabel(QStringLiteral("a")));
    periodo->addWidget(DateEdit2);
    periodo->addStretch();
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
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    bimprimir = caixa::botaoTela(QStringLiteral("Visualizar"), botoes, "bimprimir");
    BitBtn1 = caixa::botaoTela(QStringLiteral("Editar"), botoes, "BitBtn1");
    bfechar = caixa::botaoTela(QStringLiteral("ESC | Fechar"), botoes, "bfechar");
    raiz->addLayout(botoes);

    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("Fechar1"));
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    for (QWidget* w : std::initializer_list<QWidget*>{combo_relatorio, combo_ordem, DateEdit1, DateEdit2,
                                                      combo_situacao, combo_movimento, ecfop})
        w->installEventFilter(this);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmlista_notasaida::bimprimirClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmlista_notasaida::BitBtn1Click);
    connect(bfechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    setFixedSize(sizeHint().expandedTo(QSize(531, 0)));
}

// Enter in the choices and the dates moves to the next field, and from the
// CFOP to "Visualizar".
bool Tfrmlista_notasaida::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            const QWidget* ordem[] = {combo_relatorio, combo_ordem, DateEdit1, DateEdit2,
                                      combo_situacao, combo_movimento, ecfop};
            const QWidget* proximo[] = {combo_ordem, DateEdit1, DateEdit2, combo_situacao,
                                        combo_movimento, ecfop, bimprimir};
            for (size_t i = 0; i < std::size(ordem); ++i)
                if (o == ordem[i]) {
                    const_cast<QWidget*>(proximo[i])->setFocus();
                    return true;
                }
        }
    }
    return QDialog::eventFilter(o, e);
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
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro!"), caixa::textoDaFalha(e));
        return;
    }
    if (mostrar)
        mostrar(doc);
}

void Tfrmlista_notasaida::BitBtn1Click() { core::editarRelatorio(modeloNotaSaida(combo_relatorio->currentIndex())); }

}  // namespace fiscal
