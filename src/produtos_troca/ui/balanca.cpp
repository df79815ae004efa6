#include "produtos_troca/ui/balanca.h"

#include "core/acesso.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "db/erro.h"
#include "produtos_troca/balanca.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace produtos_troca {

Tfrmbalanca::Tfrmbalanca(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("PRODUTOS | Exportar para Balança"));
    resize(560, 420);
    auto* Panel8 = new QLabel(QStringLiteral("Exportar Produtos Para a Balança"), this);
    Panel8->setStyleSheet(QStringLiteral("background-color: rgb(0, 70, 130); color: white; font-weight: bold; "
                                         "padding: 6px;"));
    auto* rotulo = new QLabel(QStringLiteral("&Modelo da Balança:"), this);
    combobalanca = new QComboBox(this);
    combobalanca->addItems({QStringLiteral("FILIZOLA"), QStringLiteral("TOLEDO"), QStringLiteral("URANO")});
    rotulo->setBuddy(combobalanca);
    MEMO1 = new QPlainTextEdit(this);
    MEMO1->setReadOnly(true);
    barra = new QProgressBar(this);
    BitBtn1 = new QPushButton(QStringLiteral("F2 | Iniciar"), this);
    BitBtn2 = new QPushButton(QStringLiteral("ESC | Sair"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, [this] { BitBtn1Click(); });

    auto* modelo = new QHBoxLayout;
    modelo->addWidget(rotulo);
    modelo->addWidget(combobalanca, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Panel8);
    l->addLayout(modelo);
    l->addWidget(MEMO1, 1);
    l->addWidget(barra);
    l->addLayout(botoes);
    combobalanca->setFocus();
}

void Tfrmbalanca::FormShow() {
    MEMO1->clear();
    barra->setValue(0);
    try {
        const ConfiguracaoBalanca c = lerConfiguracaoBalanca(core::frmmodulo().Conexao);
        const int i = combobalanca->findText(c.BALANCA_MODELO.toUpper());
        if (i >= 0)
            combobalanca->setCurrentIndex(i);
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    }
}

void Tfrmbalanca::BitBtn1Click() {
    if (!BitBtn1->isEnabled())
        return;
    core::Dialogos& d = core::dialogos();
    db::Conexao& conexao = core::frmmodulo().Conexao;
    MEMO1->clear();
    OpcoesBalanca o;
    o.modelo = modeloBalanca(combobalanca->currentText()).value_or(ModeloBalanca::Filizola);
    o.diferenciarUnidade = d.pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja diferenciar Peso de Unidade?"));
    if (o.modelo == ModeloBalanca::Toledo)
        o.mgv5 = d.ExibirDialogo(QStringLiteral("Sim para MGV5- Não para MGV6+"), QStringLiteral("Tipo de Exportação"), 0);
    BitBtn1->setEnabled(false);
    ResultadoBalanca r;
    try {
        const ConfiguracaoBalanca c = lerConfiguracaoBalanca(conexao);
        r = exportarBalanca(conexao, c.BALANCA_CAMINHO, o, [this](int feitos, int total) {
            barra->setMaximum(total);
            barra->setValue(feitos);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const core::Erro& e) {
        BitBtn1->setEnabled(true);
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    } catch (const db::Erro& e) {
        BitBtn1->setEnabled(true);
        d.erro(QStringLiteral("Erro"), e.texto());
        return;
    }
    BitBtn1->setEnabled(true);
    for (const QString& linha : r.log)
        MEMO1->appendPlainText(linha);
    if (r.recusados.isEmpty())
        d.informacao(QStringLiteral("Aviso"), QStringLiteral("Processamento concluído!"));
    else
        d.aviso(QStringLiteral("Aviso"),
                QStringLiteral("Processamento concluído!\n\nProdutos recusados (%1), que não couberam nos campos da "
                               "balança:\n")
                        .arg(r.recusados.size()) +
                    r.recusados.join(QLatin1Char('\n')));
    if (d.pergunta(QStringLiteral("Aviso"), QStringLiteral("Deseja iniciar o software da balança?"))) {
        try {
            iniciarProgramaBalanca(lerConfiguracaoBalanca(conexao).BALANCA_PROGRAMA);
        } catch (const core::Erro& e) {
            d.erro(QStringLiteral("Erro"), e.texto());
        } catch (const db::Erro& e) {
            d.erro(QStringLiteral("Erro"), e.texto());
        }
    }
    try {
        const core::SessaoAcesso* s = core::sessaoAtual();
        core::logUC(core::frmmodulo().conn, s && s->usuario() ? s->usuario()->id : 0,
                    QStringLiteral("Exportou Produtos Balanca"), 0);
    } catch (const db::Erro& e) {
        d.erro(QStringLiteral("Erro"), e.texto());
    }
}

}  // namespace produtos_troca
