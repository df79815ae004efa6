#include "produtos/ui/localizar_produtos.h"

#include "produtos/localizar.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/marca.h"

namespace produtos {

namespace {
const core::OpcoesListaLocalizar kOpcoesLista{.focoNaBusca = true, .descerParaGrade = true, .escVoltaBusca = true};
}

Tfrmxloc_grupo::Tfrmxloc_grupo(QWidget* pai)
    : core::DialogoLocalizar(buscaGrupo(), QStringLiteral("GRUPO | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_grupo"));
}

Tfrmxloc_marca::Tfrmxloc_marca(QWidget* pai)
    : core::DialogoLocalizar(buscaMarca(), QStringLiteral("MARCA / FABRICANTE / LABORATÓRIO | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_marca"));
}

Tfrmxloc_subgrupo::Tfrmxloc_subgrupo(QWidget* pai)
    : Tfrmxloc_subgrupo(std::make_unique<core::DefinicaoBusca>(buscaSubgrupo()), pai) {}

Tfrmxloc_subgrupo::Tfrmxloc_subgrupo(std::unique_ptr<core::DefinicaoBusca> busca, QWidget* pai)
    : core::DialogoLocalizar(*busca, QStringLiteral("SUBGRUPO | Localizar"), pai), busca_(std::move(busca)) {
    setObjectName(QStringLiteral("frmxloc_subgrupo"));
}

Tfrmloc_grupo::Tfrmloc_grupo(QWidget* pai)
    : core::ListaLocalizar(listaGrupo(), QStringLiteral(" GRUPO DE PRODUTOS | Localizar..."), pai, kOpcoesLista) {
    setObjectName(QStringLiteral("frmloc_grupo"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"), [this] { Tfrmgrupo(this).exec(); });
}

Tfrmloc_subgrupo::Tfrmloc_subgrupo(QWidget* pai)
    : core::ListaLocalizar(listaSubgrupo(), QStringLiteral("SUBGRUPO DE PRODUTOS | Localizar..."), pai, kOpcoesLista) {
    setObjectName(QStringLiteral("frmloc_subgrupo"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"), [this] { Tfrmgrupo(this).exec(); });
}

Tfrmloc_marca::Tfrmloc_marca(QWidget* pai)
    : core::ListaLocalizar(listaMarca(), QStringLiteral(" MARCA/FABRICANTE | Localizar..."), pai, kOpcoesLista) {
    setObjectName(QStringLiteral("frmloc_marca"));
    adicionarCadastro(QStringLiteral("F2 | Cadastrar"), QStringLiteral("Cadastrar"), [this] { Tfrmmarca(this).exec(); });
}

}  // namespace produtos
