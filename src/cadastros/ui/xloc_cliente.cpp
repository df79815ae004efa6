/*
 * Builds the client lookup with a side panel of details and a button that opens the client
 * registration. painel_ pairs a column name with its label, and linhaMudou walks those pairs to
 * fill the panel from the given row.
 */
#include "cadastros/ui/xloc_cliente.h"

#include "cadastros/localizar.h"
#include "cadastros/ui/abrir_cadastro.h"
#include "core/modulo.h"
#include "platform/mascara.h"

#include <QFormLayout>
#include <QLabel>

namespace cadastros {

Tfrmxloc_cliente::Tfrmxloc_cliente(QWidget* pai)
    : core::DialogoLocalizar(buscaCliente(), QStringLiteral(" CLIENTE | Localizar"), pai,
                             {.naoEncontrado = QStringLiteral("Cliente não encontrado!")}) {
    setObjectName(QStringLiteral("frmxloc_cliente"));
    resize(1000, 520);
    bcadastrar = adicionarCadastro(QStringLiteral("F2 | Cadastrar "), QStringLiteral("Cadastrar Cliente"),
                                   [this] { abrirCadastroCliente(this); });
    auto* f = new QFormLayout;
    const char* campos[][2] = {
        {"ENDERECO", "Endereço:"},  {"NUMERO", "Número:"},   {"BAIRRO", "Bairro:"}, {"CEP", "CEP:"},
        {"COMPLEMENTO", "Compl.:"}, {"CIDADE", "Cidade:"},   {"UF", "UF:"},         {"TELEFONE1", "Fone 1:"},
        {"TELEFONE2", "Fone 2:"},   {"CELULAR", "Celular:"}, {"LIMITE", "Limite:"}};
    for (auto& c : campos) {
        auto* l = new QLabel;
        l->setMinimumWidth(160);
        // Captions hold accents and are decoded as UTF-8; the column names are plain ASCII.
        f->addRow(QString::fromUtf8(c[1]), l);
        painel_.emplace_back(QString::fromLatin1(c[0]), l);
    }
    lateral->addLayout(f);
    lateral->addStretch();
}

void Tfrmxloc_cliente::linhaMudou(int linha) {
    for (auto& [campo, rotulo] : painel_) {
        const QVariant v = modelo->valor(linha, campo);
        // A LIMITE with a value goes through the mask; a null one takes the other branch, so it is
        // not formatted as an amount of zero. An empty vmascara_valor falls back to the mask
        // written here.
        if (campo == QLatin1String("LIMITE") && !v.isNull()) {
            const QString mascara = core::frmmodulo().vmascara_valor;
            rotulo->setText(platform::formatarMascara(v.toDouble(),
                                                      mascara.isEmpty() ? QStringLiteral("###,###,##0.00") : mascara));
        } else {
            rotulo->setText(v.toString());
        }
    }
}

}  // namespace cadastros
