// The settings row, its screen's lists and the emitting company row.
#include "core/configuracoes.h"
#include "core/lojas.h"

#include "core/cadastro.h"
#include "core/erro.h"

namespace core {

namespace {

// One-letter names keep the rows of the table below short; they are visible in this source file
// only.
constexpr TipoConfig I = TipoConfig::Inteiro;
constexpr TipoConfig R = TipoConfig::Real;
constexpr TipoConfig T = TipoConfig::Texto;

}  // namespace

// The list of editable columns and the source of the column names put into SQL here, since a name
// cannot be bound as a parameter. The type picks how a value is read, and the size is the cut
// applied to text on writing; it is 0 and unused for numbers. lerValoresConfig selects all of
// these columns at once, so an entry that c000001 lacks makes the whole read fail.
const std::vector<CampoConfig>& camposTelaConfig() {
    static const std::vector<CampoConfig> campos = {
        // "Geral"
        {"CASAS_DECIMAIS_QTDE", I, 0}, {"CASAS_DECIMAIS_VALOR", I, 0}, {"RAMO_ATIVIDADE", I, 0},
        {"CADASTRO_PRODUTO", T, 20}, {"VERIFICA_NOME_PRODUTO", I, 0}, {"VERIFICA_COD_BARRA", I, 0},
        {"USA_RENTABILIDADE", I, 0}, {"ETIQUETA_07", I, 0}, {"ETIQUETA_07_1", I, 0}, {"ETIQUETA_07_2", I, 0},
        {"INVENTARIO_AUTOMATICO", I, 0}, {"CLIENTE_PEDE_CPF", I, 0},
        // "Faturamento"
        {"VENDA_TIPONOTA", I, 0}, {"VENDA_QTDE_VIAS_NOTA", I, 0}, {"OS_TIPONOTA", I, 0}, {"OS_QTDE_VIAS_NOTA", I, 0},
        {"ORCAMENTO_TIPONOTA", I, 0}, {"ORCAMENTO_QTDE_VIAS_NOTA", I, 0}, {"VENDA_PORTA_IMPRESSORA", T, 100},
        {"BOBINA_SUBIRPAPEL", I, 0}, {"ESTOQUE_NEGATIVO", I, 0}, {"VENDA_CADASTRO_CHEQUE", I, 0},
        {"VENDA_CADASTRO_CARTAO", I, 0}, {"VENDA_FECHAMENTO_CAIXA", I, 0}, {"IMPRIME_DUPLICATA", I, 0},
        {"VENDA_LIMITE_CLIENTE", I, 0}, {"ALTERAR_UNITARIO", I, 0}, {"BAIXAR_ESTOQUE_NOTA_SAIDA", I, 0},
        {"IND_MOSTRA_COMPOSICAO", I, 0}, {"IMPRIMI_ORCAMENTO_AUTO", I, 0}, {"FIXA_FORMA_PGTO_CLIENTE", I, 0},
        {"USA_CAIXA_PADRAO_USUARIO", I, 0}, {"DESCONTO_PRODUTO", R, 0}, {"DESCONTO_TOTALNOTA", R, 0},
        {"TIPO_DUPLICATA", T, 20}, {"CONTROLA_ENTREGA", I, 0}, {"ENTREGA_IMPRESSAO", I, 0}, {"ENTREGA_VIAS", I, 0},
        // "Financeiro"
        {"AVISO_CONTAS_PAGAR", I, 0}, {"AVISO_CHEQUE", I, 0}, {"CONTASRECEBER_TAXAJUROS", R, 0},
        {"CONTASRECEBER_MULTA", R, 0}, {"CONTASRECEBER_CARENCIA", I, 0}, {"CONTASRECEBER_DESCONTO_PERMITIR", I, 0},
        {"CONTASRECEBER_DESCONTO_PERCENT", R, 0}, {"CONTASRECEBER_BLOQUEIO", I, 0}, {"BOLETO_FORMAPGTO", T, 25},
        {"EXTRATO_TIPONOTA", I, 0}, {"DESCONTO_AVISTA", R, 0}, {"RECIBO_TIPONOTA", I, 0},
        // "Nota Fiscal"
        {"NF_ITENS_PAGINA", I, 0}, {"NF_LINHA_TRANSPORTE", I, 0}, {"NF_SALTO_PAGINA", I, 0},
        {"NF_LINHA_SUBTOTAL", I, 0}, {"NF_IMPRESSORA", T, 100}, {"NF_GERAR_RECEBER", I, 0},
        {"NF_GERAR_DUPLICATA", I, 0}, {"NR_CONTROLE_ECF", T, 6}, {"NFE_CERTIFICADO", T, 60},
        {"IND_CFOP_VENDA_DENTRO", T, 6}, {"CFOP_VENDA_DENTRO_DESC", T, 30},
        {"IND_CFOP_VENDA_FORA", T, 6}, {"CFOP_VENDA_FORA_DESC", T, 30},
        {"IND_CFOP_DEVOLUCAO_DENTRO", T, 6}, {"CFOP_DEVOLUCAO_DENTRO_DESC", T, 30},
        {"IND_CFOP_DEVOLUCAO_FORA", T, 6}, {"CFOP_DEVOLUCAO_FORA_DESC", T, 30},
        {"IND_CFOP_SERVICO_DENTRO", T, 6}, {"CFOP_SERVICO_DENTRO_DESC", T, 30},
        {"IND_CFOP_SERVICO_FORA", T, 6}, {"CFOP_SERVICO_FORA_DESC", T, 30},
        // "Industrialização"
        {"IND_CLIE_ENTRADA", T, 6}, {"IND_CLIE_ENTRADA_DESC", T, 30}, {"IND_CFOP_ENTRADA", T, 5},
        {"IND_CFOP_ENTRADA_DESC", T, 30}, {"IND_CLIE_SAIDA", T, 6}, {"IND_CLIE_SAIDA_DESC", T, 30},
        {"IND_CFOP_SAIDA", T, 5}, {"IND_CFOP_SAIDA_DESC", T, 30}, {"IND_CLIE_PERDA", T, 6},
        {"IND_CLIE_PERDA_DESC", T, 30}, {"IND_CFOP_PERDA", T, 5}, {"IND_CFOP_PERDA_DESC", T, 30},
        // "Config.Extras NF"
        {"NF_TIPO", I, 0}, {"TEXTO_PADRAO_VENDA", T, 200}, {"TEXTO_PADRAO_DEVOLUCAO", T, 200},
        {"TEXTO_PADRAO_GARANTIA", T, 200},
        // "Equipamentos"
        {"BALANCA_MODELO", T, 50}, {"BALANCA_CAMINHO", T, 100}, {"BALANCA_PROGRAMA", T, 150},
        {"BALANCAPDV_MODELO", T, 50}, {"BALANCAPDV_PORTA", T, 10}, {"IMPRESSORACHEQUE_MODELO", T, 50},
        {"IMPRESSORACHEQUE_PORTA", T, 10}, {"IMPRESSORABARRAS_MODELO", T, 50},
        // "Plano de Contas"
        {"PLANO_VENDA_AV", T, 30}, {"PLANO_DUPLICATA_NFE", T, 30}, {"PLANO_VENDA_AP", T, 30},
        {"PLANO_OS_AV", T, 30}, {"PLANO_OS_AP", T, 30}, {"PLANO_OUTRAS_ENTRADAS", T, 30},
        {"PLANO_RECEBTO_CREDIARIO", T, 30}, {"PLANO_OUTRAS_SAIDAS", T, 30},
        // "Cor/Logo"
        {"VISUALIZA_MENSAGEM", I, 0}, {"LOGO_COMERCIO", T, 100},
    };
    // The vector is built on the first call and lives until the program ends, so pointers to its
    // entries stay valid.
    return campos;
}

// Ignores case, so "nf_tipo" finds NF_TIPO. The pointer leads into the static table: the caller
// does not free it, and nullptr means the column is not editable.
const CampoConfig* campoConfig(const QString& coluna) {
    for (const CampoConfig& c : camposTelaConfig())
        if (coluna.compare(QLatin1String(c.coluna), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace {

// The gate for names that come from callers. Those that build SQL go on with the returned entry's
// own spelling, not with the text they were given.
const CampoConfig& exigirCampo(const QString& coluna) {
    const CampoConfig* c = campoConfig(coluna);
    if (!c)
        throw Erro(QStringLiteral("A coluna %1 não é uma configuração editável.").arg(coluna));
    return *c;
}

QVariant valorDaColuna(const db::Consulta& q, const CampoConfig& c) {
    const QString nome = QString::fromLatin1(c.coluna);
    // A NULL column becomes an invalid QVariant, which keeps it apart from a stored 0 or an empty
    // text.
    if (q.ehNulo(nome))
        return {};
    switch (c.tipo) {
    case TipoConfig::Inteiro:
        return int(q.inteiro(nome));
    case TipoConfig::Real:
        return q.real(nome);
    // Text leaves the switch for the return after it, so the function has a result on each path.
    case TipoConfig::Texto:
        break;
    }
    return q.texto(nome);
}

}  // namespace

// Reads all the editable columns in one select and keys the result by the table's spelling, the
// form gravarValoresConfig takes back. A missing row is an error here, while configInteiro and
// configTexto answer it with 0 and an empty text.
ValoresConfig lerValoresConfig(db::Conexao& conexao) {
    QStringList colunas;
    for (const CampoConfig& c : camposTelaConfig())
        colunas << QString::fromLatin1(c.coluna);
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000001").arg(colunas.join(QStringLiteral(", "))));
    if (!q.proxima())
        throw Erro(QStringLiteral("A tabela de configurações (c000001) não tem nenhuma linha."));
    ValoresConfig v;
    for (const CampoConfig& c : camposTelaConfig())
        v.insert(QString::fromLatin1(c.coluna), valorDaColuna(q, c));
    return v;
}

// Updates only the columns present in `valores`; the others keep what they hold. All names are
// checked while the lists are built, so an unknown one raises the error before the update exists
// and nothing is written in part.
void gravarValoresConfig(db::Conexao& conexao, const ValoresConfig& valores) {
    // Without this, an empty map would produce an update with nothing after "set".
    if (valores.isEmpty())
        return;
    QStringList atribuicoes;
    QList<QPair<const CampoConfig*, QVariant>> campos;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        const CampoConfig& c = exigirCampo(it.key());
        QVariant v = it.value();
        // Text longer than its entry allows is cut, not refused: NR_CONTROLE_ECF takes 6, so
        // "12345678" is written as "123456". An invalid value, the mark of NULL, passes through
        // unchanged.
        if (c.tipo == TipoConfig::Texto && v.isValid() && v.toString().size() > c.tamanho)
            v = v.toString().left(c.tamanho);
        // The address kept is that of the static table's entry, not of a loop variable, so it is
        // still good when the parameters are bound below.
        campos.append({&c, v});
        // arg replaces both markers with the same name, giving "NF_TIPO = :NF_TIPO"; the value
        // itself travels as a parameter.
        atribuicoes << QStringLiteral("%1 = :%1").arg(QString::fromLatin1(c.coluna));
    }
    // the table has one row: no filter, as every reader assumes
    db::Consulta q(conexao, QStringLiteral("update c000001 set ") + atribuicoes.join(QStringLiteral(", ")));
    // Binds by the same names that were put into the statement, so the order of the two loops does
    // not matter.
    for (const auto& [c, v] : campos)
        q.param(QString::fromLatin1(c->coluna), v);
    q.executar();
}

// Gives 0 for a missing row and for a NULL column as well as for a stored 0; a caller that must
// tell them apart needs lerValoresConfig.
int configInteiro(db::Conexao& conexao, const QString& coluna) {
    const CampoConfig& c = exigirCampo(coluna);
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000001").arg(QString::fromLatin1(c.coluna)));
    // The row has to be fetched before a column is looked at, so proxima() stands first and the
    // test stops there when there is none.
    if (!q.proxima() || q.ehNulo(QString::fromLatin1(c.coluna)))
        return 0;
    return int(q.inteiro(QString::fromLatin1(c.coluna)));
}

// An unknown column raises the error as in configInteiro, but a missing row gives an empty text.
QString configTexto(db::Conexao& conexao, const QString& coluna) {
    const CampoConfig& c = exigirCampo(coluna);
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000001").arg(QString::fromLatin1(c.coluna)));
    if (!q.proxima())
        return {};
    return q.texto(QString::fromLatin1(c.coluna));
}

// The same number names different papers in the two lists: "04" is "Cupom Fiscal / CNFV" for 4 and
// "Formulário Contínuo - Razão" for any other value. A choice made in one list therefore does not
// carry over to the other when the argument changes.
QStringList listaVendaTipoNota(int ramoAtividade) {
    if (ramoAtividade == 4)
        return {QStringLiteral("01 - Cupom Fiscal"), QStringLiteral("02 - Nota Fiscal"), QStringLiteral("03 - Bobina"),
                QStringLiteral("04 - Cupom Fiscal / CNFV"), QStringLiteral("05 - Bobina - Simples")};
    return {QStringLiteral("01 - Cupom Fiscal"),
            QStringLiteral("02 - Nota Fiscal"),
            QStringLiteral("03 - Bobina"),
            QStringLiteral("04 - Formulário Contínuo - Razão"),
            QStringLiteral("05 - Formulário Contínuo - Carta"),
            QStringLiteral("06 - Pré-impresso (Personalizado)"),
            QStringLiteral("07 - Contrato/Guia de Entrega/Carnê"),
            QStringLiteral("08 - Personalizado"),
            QStringLiteral("09 - Papel A4 - Laser / Tinta"),
            QStringLiteral("10 - Papel Razão - Laser / Tinta"),
            QStringLiteral("11 - Formulário Contínuo - Razão 2"),
            QStringLiteral("12 - Contrato/Guia de Entrega/Carnê+Capa"),
            QStringLiteral("13 - Bobina sem formatação"),
            QStringLiteral("14 - Pedido + Carnê"),
            QStringLiteral("15 - Contrato/Carnê"),
            QStringLiteral("16 - Pedido + Carnê com código de barras"),
            QStringLiteral("17 - Razão Laser - 2")};
}

// Entries 05 and 10 are dashed lines that hold their places, so number and position stay in step:
// "07 - A4" is at index 6. Taking one out would shift those after it.
const QStringList& listaOsTipoNota() {
    static const QStringList l = {QStringLiteral("01 - CUPOM FISCAL"),
                                  QStringLiteral("02 - NOTA FISCAL"),
                                  QStringLiteral("03 - FORMULÁRIO CONTÍNUO - RAZÃO"),
                                  QStringLiteral("04 - CONTÍNUO (AUTO-PEÇAS)"),
                                  QStringLiteral("05 - ------------------------------------------"),
                                  QStringLiteral("06 - PRÉ-IMPRESSO (PERSONALIZADO)"),
                                  QStringLiteral("07 - A4"),
                                  QStringLiteral("08 - RAZÃO (LASER)"),
                                  QStringLiteral("09 - FORMULÁRIO CONTÍNUO - CARTA"),
                                  QStringLiteral("10 - -----------------------------------------"),
                                  QStringLiteral("11 - RAZÃO (AUTO-PEÇAS)"),
                                  QStringLiteral("12 - FORMULÁRIO CONTÍNUO - CARTA (PERSONALIZADO)"),
                                  QStringLiteral("13 - CUPOM FISCAL + NOTA FISCAL")};
    return l;
}

// There is no 02, so position and number part after the first entry: index 1 is "03" and index 3
// is "05". Code that needs the number has to take it from the text.
const QStringList& listaOrcamentoTipoNota() {
    static const QStringList l = {QStringLiteral("01 - PAPEL A4"), QStringLiteral("03 - FORMULÁRIO CONTÍNUO - RAZÃO"),
                                  QStringLiteral("04 - FORMULÁRIO CONTÍNUO - CARTA"), QStringLiteral("05 - BOBINA")};
    return l;
}

const QStringList& listaExtratoTipoNota() {
    static const QStringList l = {QStringLiteral("01 - BOBINA"), QStringLiteral("02 - PAPEL A4 - LASER / TINTA")};
    return l;
}

// Entry 4 stands before entry 3, so index 2 is "4 - CARTA MATRICIAL" and index 3 is "3 - RAZÃO
// LASER/TINTA"; sorting the list would change what a saved index points to.
const QStringList& listaEntregaImpressao() {
    static const QStringList l = {QStringLiteral("1 - BOBINA"), QStringLiteral("2 - RAZÃO MATRICIAL"),
                                  QStringLiteral("4 - CARTA MATRICIAL"), QStringLiteral("3 - RAZÃO LASER/TINTA")};
    return l;
}

// The fourth entry is blank, so index 3 is a valid position with an empty text.
const QStringList& listaReciboTipoNota() {
    static const QStringList l = {QStringLiteral("01 - ECF"), QStringLiteral("02 - BOBINA"),
                                  QStringLiteral("03 - PAPEL A4 - LASER / TINTA"), QString()};
    return l;
}

// Changes three entries of the map in memory, replacing what they held, and leaves the rest alone.
// The database keeps its old values until the map is passed to gravarValoresConfig.
void aplicarPadraoNotaFiscal(ValoresConfig& valores) {
    valores.insert(QStringLiteral("NF_ITENS_PAGINA"), 16);
    valores.insert(QStringLiteral("NF_LINHA_TRANSPORTE"), 19);
    valores.insert(QStringLiteral("NF_SALTO_PAGINA"), 41);
}

// The 27 Brazilian federative units and EX, which fiscal documents use for abroad. The order is
// not strictly alphabetical (PR before PE, RR before RO), so search it by value and not by
// halving.
const QStringList& ufsEmitente() {
    static const QStringList l = QStringLiteral("AC AL AP AM BA CE DF ES EX GO MA MT MS MG PA PB PR PE PI RR RO RJ RN RS SC SP SE TO")
                                     .split(QLatin1Char(' '));
    return l;
}

namespace {

// Ties a text column to its member, so that reading, the check of the row and the update go
// through one list and cannot differ in the columns they cover.
struct CampoEmitente {
    const char* coluna;
    QString Emitente::*membro;
};

// CODIGO and LOGO are handled apart: the first identifies the row in the where clause, the second
// is optional binary data and not text.
const CampoEmitente kCamposEmitente[] = {
    {"NOME", &Emitente::nome},
    {"FANTASIA", &Emitente::fantasia},
    {"ENDERECO", &Emitente::endereco},
    {"BAIRRO", &Emitente::bairro},
    {"CIDADE", &Emitente::cidade},
    {"UF", &Emitente::uf},
    {"CEP", &Emitente::cep},
    {"CNPJ", &Emitente::cnpj},
    {"IE", &Emitente::ie},
    {"EMAIL", &Emitente::email},
    {"HOMEPAGE", &Emitente::homepage},
    {"RESPONSAVEL", &Emitente::responsavel},
    {"CELULAR", &Emitente::celular},
    {"TELEFONE", &Emitente::telefone},
    {"COD_MUNICIPIO_IBGE", &Emitente::codMunicipioIbge},
    {"IBGE", &Emitente::ibge},
    {"INSC_MUNICIPAL", &Emitente::inscMunicipal},
    {"EMAIL_FINANCEIRO", &Emitente::emailFinanceiro},
};

}  // namespace

// No company row gives nullopt, which is not the same as a row with blank fields. A NULL or absent
// text column arrives as an empty text.
std::optional<Emitente> lerEmitente(db::Conexao& conexao) {
    const CamposRegistro r = lerRegistroEmitente(conexao);
    if (r.isEmpty())
        return std::nullopt;
    Emitente e;
    e.codigo = r.value(QStringLiteral("CODIGO")).toString();
    for (const CampoEmitente& c : kCamposEmitente)
        e.*c.membro = r.value(QString::fromLatin1(c.coluna)).toString();
    // The logo stays unset when the column is NULL, so callers can tell no logo from one that was
    // read.
    if (const QVariant logo = r.value(QStringLiteral("LOGO")); !logo.isNull())
        e.logo = logo.toByteArray();
    return e;
}

// `e` holds the values to write and `lido` the row as it was read earlier. The old values go to
// conferirLinhaLida first, so an exception from it leaves the row as it is, because the update has
// not been built yet.
void gravarEmitente(db::Conexao& conexao, const Emitente& e, const Emitente& lido) {
    QStringList colunas;
    // Built from `lido`, not from `e`: passing the new values would present the user's own edits
    // as what had been read.
    LinhaLida linha{{QStringLiteral("CODIGO"), lido.codigo}};
    for (const CampoEmitente& c : kCamposEmitente) {
        colunas << QString::fromLatin1(c.coluna);
        linha.insert(colunas.last(), lido.*c.membro);
    }
    conferirLinhaLida(conexao, QStringLiteral("c999999"), colunas, linha);
    // The logo is part of each update, even when only a text field changed. A caller that wants to
    // keep the stored one must carry it over from lerEmitente into `e`.
    QStringList atribuicoes{QStringLiteral("LOGO = :LOGO")};
    for (const CampoEmitente& c : kCamposEmitente)
        atribuicoes << QStringLiteral("%1 = :%1").arg(QString::fromLatin1(c.coluna));
    // Here c999999 is filtered by CODIGO, unlike c000001 above, which is updated without a filter.
    db::Consulta q(conexao, QStringLiteral("update c999999 set %1 where CODIGO = :CODIGO")
                                .arg(atribuicoes.join(QStringLiteral(", "))));
    for (const CampoEmitente& c : kCamposEmitente)
        q.param(QString::fromLatin1(c.coluna), e.*c.membro);
    // The optional is opened only when it holds something; otherwise an invalid QVariant is bound
    // in its place.
    q.param(QStringLiteral("LOGO"), e.logo ? QVariant(*e.logo) : QVariant());
    q.param(QStringLiteral("CODIGO"), e.codigo);
    q.executar();
}

}  // namespace core
