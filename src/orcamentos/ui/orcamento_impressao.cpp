/*
 * Prints one quote in the model picked in a combo box, or passes it on as a return invoice. Both
 * constructors build the widgets with montar and then call carregar, which fills dados_, the
 * preset model, the copies and the printer port. bimprimirClick sends dados_ down the route of the
 * chosen model and closes the screen. The combo position is cast straight to ModeloImpressao and
 * back, so the order of the texts in montar and the enum's numbering must stay in step.
 */
#include "orcamentos/ui/orcamento_impressao.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "platform/impressora_bruta.h"
#include "vendas/ui/apoio_telas_venda.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTime>

namespace orcamentos {

namespace {

// Gathers what the print builders need beyond the quote. The company data comes from the module's
// memory, but BOBINA_SUBIRPAPEL is read through the connection at each call, so callers run this
// inside their try and commit afterwards.
FormatoImpressao formatoDoModulo(db::Conexao& conexao) {
    const core::Tfrmmodulo& m = core::frmmodulo();
    FormatoImpressao f;
    f.fantasia = m.vemp_fantasia;
    f.endereco = m.vemp_endereco;
    f.cidade = m.vemp_cidade;
    f.cep = m.vemp_cep;
    f.telefone = m.vemp_telefone;
    f.mascaraValor = vendas::apoio::mascaraValor();
    f.mascaraQtde = vendas::apoio::mascaraQtde();
    f.subirPapel = core::configInteiro(conexao, QStringLiteral("BOBINA_SUBIRPAPEL"));
    return f;
}

}  // namespace

Tfrmorcamento_impressao::Tfrmorcamento_impressao(const QString& codigo, std::function<void()> devolucao,
                                                 QWidget* pai)
    : QDialog(pai), devolucao_(std::move(devolucao)) {
    montar();
    carregar([&](db::Conexao& c) { return lerDadosImpressao(c, codigo); });
}

Tfrmorcamento_impressao::Tfrmorcamento_impressao(DadosImpressao dados, QWidget* pai) : QDialog(pai) {
    montar();
    // The return invoice is disabled rather than removed, so the entry after it keeps its
    // position: the 40-column model stays at index 3, which the cast in bimprimirClick depends on.
    if (auto* modelos = qobject_cast<QStandardItemModel*>(combo_modelo->model()))
        if (QStandardItem* item = modelos->item(int(ModeloImpressao::Devolucao)))
            item->setEnabled(false);
    // Moving the quote out of the parameter works because carregar calls the reader just once.
    carregar([&](db::Conexao&) { return std::move(dados); });
    // A disabled entry stops the user but not setCurrentIndex, so a setting that names the return
    // invoice would still select it. Index -1 leaves the combo without a choice.
    if (combo_modelo->currentIndex() == int(ModeloImpressao::Devolucao))
        combo_modelo->setCurrentIndex(-1);
}

void Tfrmorcamento_impressao::montar() {
    setObjectName(QStringLiteral("frmorcamento_impressao"));
    setWindowTitle(QStringLiteral("Aviso de Impressão"));
    const vendas::apoio::AvisoImpressao a = vendas::apoio::montarAvisoImpressao(
        this, QStringLiteral("Orçamento"),
        {QStringLiteral("Papel A4"), QStringLiteral("Formulário Contínuo - Carta"), QStringLiteral("NFE - Devolução"),
         QStringLiteral("Bobina - 40 Colunas")},
        QStringLiteral("ESC | Sair"));
    a.titulo->setAlignment(Qt::AlignCenter);
    combo_modelo = a.modelo;
    evias = a.vias;
    bimprimir = a.imprimir;
    bsair = a.sair;
    for (QPushButton* b : {bimprimir, bsair})
        b->setAutoDefault(false);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmorcamento_impressao::bimprimirClick);
    connect(bsair, &QPushButton::clicked, this, &QDialog::reject);
    auto* fechar = new QAction(QStringLiteral("Fechar"), this);
    fechar->setShortcut(Qt::Key_Escape);
    connect(fechar, &QAction::triggered, this, &QDialog::reject);
    addAction(fechar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Treats the quote and its settings as one unit: a failure at any step of the reading rolls back,
// shows the error and leaves the screen open with printing disabled.
void Tfrmorcamento_impressao::carregar(const std::function<DadosImpressao(db::Conexao&)>& ler) {
    core::Tfrmmodulo& m = core::frmmodulo();
    try {
        dados_ = ler(m.Conexao);
        const std::optional<ModeloImpressao> modelo =
            modeloDaConfiguracao(core::configInteiro(m.Conexao, QStringLiteral("ORCAMENTO_TIPONOTA")));
        // A setting that maps to no model gives -1, an empty choice, instead of silently falling
        // on the first model.
        combo_modelo->setCurrentIndex(modelo ? int(*modelo) : -1);
        evias->setValue(core::configInteiro(m.Conexao, QStringLiteral("ORCAMENTO_QTDE_VIAS_NOTA")));
        portaOrcamento_ = portaImpressoraOrcamento(m.Conexao);
        m.Conexao.confirmar();
    } catch (const std::exception& ex) {
        m.Conexao.desfazer();
        vendas::apoio::mostrarErro(ex);
        bimprimir->setEnabled(false);
    }
    combo_modelo->setFocus();
    // The size is fixed at the layout's hint but at least 360 wide: a hint of 300 becomes 360, one
    // of 420 stays 420.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void Tfrmorcamento_impressao::bimprimirClick() {
    // Guards direct calls to this public method. carregar can fail after dados_ was filled, so the
    // data alone does not prove that the settings were read.
    if (!bimprimir->isEnabled() || !dados_)
        return;
    core::Tfrmmodulo& m = core::frmmodulo();
    const int modelo = combo_modelo->currentIndex();
    try {
        switch (ModeloImpressao(modelo)) {
        case ModeloImpressao::A4: {
            // The builder is given the connections, so the document is finished before the commit;
            // the output step then runs from the document alone.
            const platform::Documento doc = montarOrcamentoA4(m.Conexao, m.ConexaoLocal, *dados_, formatoDoModulo(m.Conexao));
            m.Conexao.confirmar();
            if (!platform::saida()) {
                core::funcaoIndisponivel();
                break;
            }
            platform::OpcoesSaida o;
            o.titulo = QStringLiteral("Orçamento");
            platform::saida()(doc, o);
            break;
        }
        case ModeloImpressao::Continuo: {
            const FormatoImpressao f = formatoDoModulo(m.Conexao);
            m.Conexao.confirmar();
            // The commit above comes first so that a slow or failing printer does not hold the
            // transaction. This is the one route that uses the number of copies.
            platform::imprimirBruto(portaOrcamento_,
                                    montarFormularioContinuo(*dados_, f, evias->value(), QTime::currentTime()));
            break;
        }
        case ModeloImpressao::Devolucao:
            // the route's own windows come after this screen is gone
            hide();
            if (devolucao_)
                devolucao_();
            break;
        case ModeloImpressao::Bobina: {
            const FormatoImpressao f = formatoDoModulo(m.Conexao);
            // This route reads its own port when printing; portaOrcamento_ serves the continuous
            // form.
            const QString porta = core::configTexto(m.Conexao, QStringLiteral("VENDA_PORTA_IMPRESSORA"));
            m.Conexao.confirmar();
            platform::imprimirBruto(porta, montarBobina(*dados_, f, QTime::currentTime()));
            break;
        }
        }
    } catch (const platform::ErroImpressora& e) {
        // The specific errors are caught before std::exception because C++ takes the first handler
        // that matches, and these carry their own text for the user.
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const platform::ErroRelatorio& e) {
        m.Conexao.desfazer();
        core::dialogos().erro(QStringLiteral("Erro"), e.texto());
    } catch (const std::exception& e) {
        m.Conexao.desfazer();
        vendas::apoio::mostrarErro(e);
    }
    // Also reached after a reported error, so another attempt means opening the screen again.
    accept();
}

}  // namespace orcamentos
