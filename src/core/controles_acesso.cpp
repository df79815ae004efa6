// The fixed list of screen controls whose use the rights can deny.
#include "core/controles_acesso.h"

#include <QHash>

namespace core {

// The list is built on the first call and lives until the program ends, so references and pointers
// taken from it stay good for callers to keep. Initialization of a function-local static runs once
// even when several threads arrive together. Callers get a const reference: nothing can be added,
// removed or reordered at run time, and a new screen means a new row here. The member strings are
// plain pointers to literals, which last as long as the program, so copying a row is harmless too.
const std::vector<GrupoControles>& gruposControles() {
    // Each row gives, in order, the group title, the form name, the detentor flag and the control
    // names; the braces fill the struct by position, so reordering its fields would mix up the two
    // texts without a compile error. Titles are lookup keys compared exactly, so even an odd
    // spelling such as "Form.Produto Ligth" must stay as it is, or a search with the old text
    // finds nothing. Control names repeat between rows ("bincluir" stands under many forms), so a
    // name identifies a control only together with its form. The control list may be empty, as in
    // the last row.
    static const std::vector<GrupoControles> grupos = {
    {"Form.Empresa", "frmempresa", false, {"bexcluir", "Excluir1", "bincluir", "Incluir1", "balterar", "Alterar1"}},
    {"Form.Fornecedores", "frmfornecedor", true, {"Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "compras1", "bcompras", "bincluir", "balterar", "bexcluir", "blocalizar", "bitbtn5"}},
    {"Form.Transportadora", "frmtransportador", true, {"bincluir", "balterar", "bexcluir", "blocalizar", "bitbtn5", "LMDButton1", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1"}},
    {"Form.Funcionarios", "frmfuncionario", true, {"bincluir", "balterar", "bexcluir", "blocalizar", "bitbtn5", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1"}},
    {"Form.Banco", "frmbanco", true, {"bincluir", "balterar", "bexcluir", "blocalizar", "Incluir1", "Alterar1", "Excluir1", "Localizar1"}},
    {"Form.Plano de Contas", "frmplano", true, {"bincluir", "balterar", "bexcluir", "blocalizar", "bitbtn5", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1"}},
    {"Form.Convenios", "frmconvenio", true, {"bincluir", "balterar", "bexcluir", "blocalizar", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1"}},
    {"Form.Serviços", "frmservico", true, {"bincluir", "balterar", "bexcluir", "bitbtn5", "blocalizar", "bitbtn6", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "Regies1"}},
    {"Form.Setor", "frmSetor", true, {"bexcluir", "Excluir1"}},
    {"Form.Veiculo", "frmveiculo", true, {"bincluir", "balterar", "bexcluir", "blocalizar", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "Regies1"}},
    {"Form.Cidade", "frmCidade", true, {"bexcluir", "Excluir1"}},
    {"Form.Cnae", "frmCnae", true, {"bexcluir", "Excluir1"}},
    {"Form.Cor", "frmcor", true, {"bexcluir", "Excluir1"}},
    {"Form.Tamanho", "frmtamanho", true, {"bexcluir", "Excluir1"}},
    {"Form.CFOP", "frmcfop", true, {"bincluir", "balterar", "bexcluir", "blocalizar", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "Regies1"}},
    {"Form.CST", "frmcst", true, {"bitbtn1", "Excluir1"}},
    {"Form.ECF Cadastro de Equipamentos", "frmecf", false, {"bitbtn1", "Excluir1"}},
    {"Form.Produto Ligth", "frmproduto_ligth", true, {"blocalizar", "bincluir", "balterar", "bexcluir", "bitbtn6", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "Regies1", "LMDButton1"}},
    {"Form.Produto Farmacia", "frmproduto_farma", true, {"bincluir", "balterar", "bexcluir", "bitbtn5", "blocalizar", "LMDButton1", "Incluir1", "Alterar1", "Servicos1", "Excluir1", "Localizar1", "Relatrios1", "Regies1"}},
    {"Form.Grupo / Subgrupo", "frmgrupo", true, {"AdvGlowButton4", "AdvGlowButton1", "bincluir", "balterar", "bexcluir", "blocalizar", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "ExcluirSubgrupo1", "ExcluirGrade1"}},
    {"Form.Produto/Faltas", "frmproduto_falta", true, {"bitbtn2", "bitbtn1", "Excluir1", "Relatrio1"}},
    {"Form.Baixa Estoque", "frmbaixa_estoque", true, {"bitbtn2", "bincluir", "bexcluir", "bitbtn7", "blocalizar", "balterar", "Incluir1", "Excluir1", "Localizar1", "Relatrios1", "ExcluirProduto1"}},
    {"Form.Pedido de Compra", "frmproduto_pedido", true, {"bincluir_item", "balterar_item", "bexcluir_item", "BitBtn6", "bitbtn5", "blocalizar", "balterar", "bincluir", "bgravar", "bloc", "BitBtn9", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "FecharPedido1", "otalizar1", "Incluiritem1", "Excluiritem1", "AlterarItem1", "Finalizar1"}},
    {"Form.Livro Caixa", "frmcaixa", true, {"bincluir", "balterar", "bexcluir", "brelatorio", "LMDButton1", "Incluir1", "Alterar1", "Excluir1", "Relatrios2", "Opes1", "MFECHAMENTO_CAIXA", "AberturadeNovoCaixa1", "ReaberturadeCaixa1"}},
    {"Form.Contas a Receber", "frmcontasreceber", true, {"bliquidar", "breceber", "balterar", "bexcluir", "bextornar", "brelatorios", "AdvGlowButton2", "brenegociar", "bfuncoes", "bincluir", "RelaodeContas1", "Receber1", "Liquidar1", "Incluir1", "Alterar1", "Excluir1", "Extornar1", "Relatrios1", "Filtro1", "Renegociar1", "Funes1"}},
    {"Form.Contas a Pagar", "frmcontaspagar", true, {"bincluir", "balterar", "bexcluir", "bpagamento", "brelatorio", "bextornar", "Incluir1", "Alterar1", "Pagamento1", "Excluir1", "Localizar1", "Relatrios1", "Extornar1"}},
    {"Form.Movimento Financeira", "frmFinanceira", true, {"bincluir", "balterar", "bexcluir", "bitbtn5", "bliquidar", "Incluir1", "Alterar1", "Excluir1", "Baixar1", "Relatrios1"}},
    {"Form.Cheques", "frmcheque_menu", true, {"bincluir", "balterar", "bexcluir", "brelatorio", "bbaixar", "Incluir1", "Alterar1", "Excluir1", "Baixar1", "Relatrios1"}},
    {"Form.Conta Corrente", "frmcontacorrente", true, {"bfiltrar", "bincluir", "balterar", "bexcluir", "bitbtn5", "blocalizar", "BITBTN6", "BITBTN7", "BITBTN8", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "Filtrar1", "Incluir2", "Algerar1", "Excluir2"}},
    {"Form.Resumo Cliente Financeiro", "frmcliente_financeiro", false, {"bliquidar", "bincluir", "bitbtn2", "bitbtn3", "brelatorioS", "Bloquear1", "ColocaremObservao1", "Desbloquear1", "irarObservao1", "Relatrios1"}},
    {"Form.Movimento Cartao de Credito", "frmCartao", true, {"bincluir", "balterar", "bexcluir", "bitbtn5", "bliquidar", "Incluir1", "Alterar1", "Excluir1", "Baixar1", "Relatrios1"}},
    {"Form.Convenios Movimento", "frmconvenio_receber", false, {"bincluir", "bitbtn5", "AdvGlowButton1", "Fechamento1", "Extrato1"}},
    {"Form.Controle de Entregas", "frmentrega", true, {"bincluir", "bgravar", "NovaEntrega1", "AdvGlowButton1"}},
    {"Form.Notas de Vendas", "frmnotas_venda", true, {"bcancelar", "brelatorio", "bcontrato", "AdvGlowButton2", "AdvGlowButton1", "N2aVia1", "Visualizar1", "CancelarVenda1", "Relatrios1", "Imprimir1"}},
    {"Form.Orcamento", "frmOrcamento", false, {"bincluir", "balterar", "bexcluir", "bitbtn7", "babrir", "AdvGlowButton2", "btEmail", "Incluir1", "Alterar1", "Excluir1", "Relatrios1", "OramentoPDV1", "FaturarOrcamento1", "EnviarEmail1"}},
    {"Form.Ordem Servico", "frmOs_menu", true, {"bincluir", "balterar", "bexcluir", "brelatorio", "N2aVia1", "CancelarVenda1", "CupomFiscal1", "Relatrios2"}},
    {"Relacao Nota Fiscal Eletronica", "frmnotafiscal_menu", true, {"bincluir", "bitbtn6", "bimprimir", "btn464814", "btnf77786", "btnrt78942", "btnfff403113", "btabela", "Incluir2", "Cancelar1", "Imprimir1", "Relatrios2", "pn_nfe", "bcancelar"}},
    {"Form.Menu NF Entrada", "frmcompra_menu", true, {"bincluir", "balterar", "bexcluir", "brelatorio", "btabela", "Incluir2", "Alterar2", "Excluir2", "LocalizarFiltro2", "Relatrios2", "AdvGlowButton1"}},
    {"Form.Clientes", "frmcliente", true, {"btExcluiPessoasautorizadas", "btImprimirServicos", "bincluir", "balterar", "bexcluir", "blocalizar", "brelatorios", "btabelas", "Incluir1", "Alterar1", "Excluir1", "Localizar1", "Relatrios1", "AdvGlowButton8"}},
    {"Atalhos Menu Principal", "frmPrincipal", true, {"Action79", "AdvGlowButton1", "dxTile"}},
    {"Form.Produto", "frmproduto", true, {"bincluir", "balterar", "bexcluir", "bitbtn5", "blocalizar", "LMDButton1", "bitbtn7", "bitbtn8", "bitbtn11", "Incluir1", "Alterar1", "Servicos1", "Excluir1", "Localizar1", "Relatrios1", "Regies1", "F31", "MovimentarEstoque1"}},
    {"Form.Modelo de Documento Fiscal", "frmmodelo_fiscal", true, {}},
    };
    // Hands out the static itself, not a copy, which is what lets grupoControles return pointers
    // into it.
    return grupos;
}

// Finds a row by its title through a linear scan of gruposControles, stopping at the first match.
// The comparison is exact, including case: "Form.Clientes" is found, while "form.clientes" is not,
// and neither is the form name "frmcliente", because only the title is compared. The caller does
// not own the result and must not delete it.
const GrupoControles* grupoControles(const QString& grupo) {
    // The loop variable has to stay a reference: the function returns its address, and the address
    // of a copy would dangle as soon as the loop moved on. The titles are decoded as UTF-8 because
    // some hold accented letters, as "Form.Serviços" does.
    for (const GrupoControles& g : gruposControles())
        if (grupo == QString::fromUtf8(g.grupo))
            return &g;
    // An unknown or empty title is no error here; callers must test for null before using the row.
    return nullptr;
}

// Picks the caption in three steps: the one special case by form and control, then the shared
// captions by control name alone, then the name itself. The form matters only in the first step,
// so "bincluir" gets the same caption on every form. Nothing is checked against gruposControles,
// so an unlisted control gets a text as well.
QString legendaControle(const QString& form, const QString& componente) {
    // Both names must match, because "AdvGlowButton1" also stands under other forms, such as
    // frmgrupo and frmentrega, where this caption would be wrong; there it falls through and is
    // shown as its own name. The test is case-sensitive, so the form has to come spelled as in the
    // list, "frmPrincipal".
    if (form == QLatin1String("frmPrincipal") && componente == QLatin1String("AdvGlowButton1"))
        return QStringLiteral("Alterar Dados da Empresa");
    // the captions the screens give these buttons; any other control shows its name
    static const QHash<QString, QString> legendas = {
        {QStringLiteral("bincluir"), QStringLiteral("F2 | Incluir")},
        {QStringLiteral("balterar"), QStringLiteral("F3 | Alterar")},
        {QStringLiteral("bexcluir"), QStringLiteral("Del | Excluir")},
    };
    // The second argument is the fallback for a name missing from the table. "bexcluir" gives "Del
    // | Excluir", while the menu entry "Excluir1" comes back unchanged, and so does
    // "bincluir_item", since the whole name has to match.
    return legendas.value(componente, componente);
}

}  // namespace core
