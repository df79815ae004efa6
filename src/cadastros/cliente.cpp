// The client table c000007 and the authorised persons c000070.
#include "cadastros/cliente.h"

#include "cadastros/documento.h"
#include "cadastros/erro.h"
#include "cadastros/linha_tabela.h"
#include "core/acesso.h"
#include "core/agenda.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/documentos.h"
#include "core/logs.h"
#include "core/modulo.h"
#include "core/texto.h"

#include <vector>

namespace cadastros {

namespace {

using Coluna = linha::Coluna<Cliente>;

// Builds a table entry from one token, used both as the column name text and as the member of
// Cliente, so the field must be spelled just like its column. The #undef after the table keeps so
// short a name out of the rest of the code.
#define C(campo) Coluna{#campo, &Cliente::campo}
// Table order; other subsystems read these names.
const std::vector<Coluna>& colunas() {
    // The one description of the row: the select list, the conversion of a result into a Cliente
    // and the saving all take it from here, so a field missing from this list is neither read nor
    // written. It is built on the first call and then shared by reference.
    static const std::vector<Coluna> c{
        C(CODIGO), C(NOME), C(APELIDO), C(ENDERECO), C(BAIRRO), C(CIDADE), C(UF), C(CEP), C(COMPLEMENTO),
        C(MORADIA), C(TIPO), C(SITUACAO), C(TELEFONE1), C(TELEFONE2), C(TELEFONE3), C(CELULAR), C(EMAIL), C(RG),
        C(CPF), C(FILIACAO), C(ESTADOCIVIL), C(CONJUGE), C(PROFISSAO), C(EMPRESA), C(RENDA), C(LIMITE), C(REF1),
        C(REF2), C(CODVENDEDOR), C(DATA_CADASTRO), C(DATA_ULTIMACOMPRA), C(OBS1), C(OBS2), C(OBS3), C(OBS4),
        C(OBS5), C(OBS6), C(NASCIMENTO), C(CODREGIAO), C(CODCONVENIO), C(CODUSUARIO), C(NUMERO), C(RG_ORGAO),
        C(RG_ESTADO), C(RG_EMISSAO), C(SEXO), C(HISTORICO), C(PREVISAO), C(CNAE), C(COD_MUNICIPIO_IBGE), C(IBGE),
        C(TAMANHO_CALCA), C(TAMANHO_BLUSA), C(TAMANHO_SAPATO), C(CORRESP_ENDERECO), C(CORRESP_BAIRRO),
        C(CORRESP_CIDADE), C(CORRESP_UF), C(CORRESP_CEP), C(CORRESP_COMPLEMENTO), C(RG_PRODUTOR), C(RESP1_NOME),
        C(RESP1_CPF), C(RESP1_RG), C(RESP1_PROFISSAO), C(RESP1_ESTADO_CIVIL), C(RESP1_ENDERECO), C(RESP1_BAIRRO),
        C(RESP1_CIDADE), C(RESP1_UF), C(RESP1_CEP), C(RESP2_NOME), C(RESP2_CPF), C(RESP2_RG), C(RESP2_PROFISSAO),
        C(RESP2_ESTADO_CIVIL), C(RESP2_ENDERECO), C(RESP2_BAIRRO), C(RESP2_CIDADE), C(RESP2_UF), C(RESP2_CEP),
        C(FOTO), C(CONDPGTO), C(TAXA_ENTREGA), C(EMAIL2)};
    return c;
}
#undef C

// Yields the text that goes into each full-row select and that colunasCliente() splits again into
// names.
QString listaColunas() { return linha::lista(colunas()); }

std::optional<Cliente> primeiro(db::Consulta& q) { return linha::primeiro(colunas(), q); }

}  // namespace

const QStringList& colunasCliente() {
    // The split depends on linha::lista putting a comma and one blank between the names; with
    // another separator the whole list would come back as a single entry.
    static const QStringList l = listaColunas().split(QStringLiteral(", "));
    return l;
}

// Wording for the screen. A code outside 1 to 5, such as 0, gives an empty string rather than an
// error.
QString situacaoTela(int SITUACAO) {
    switch (SITUACAO) {
    case 1: return QStringLiteral("CADASTRO APROVADO");
    case 2: return QStringLiteral("CADASTRO EM OBSERVAÇÃO");
    case 3: return QStringLiteral("CADASTRO BLOQUEADO");
    case 4: return QStringLiteral("INATIVO");
    case 5: return QStringLiteral("SPC");
    default: return {};
    }
}

// The same codes as situacaoTela() in the shorter wording for reports: 1 gives "APROVADO" here and
// "CADASTRO APROVADO" there. A new code has to be added to both switches.
QString situacaoRelatorio(int SITUACAO) {
    switch (SITUACAO) {
    case 1: return QStringLiteral("APROVADO");
    case 2: return QStringLiteral("EM OBERVAÇÃO");  // the reports have always printed it so
    case 3: return QStringLiteral("BLOQUEADO");
    case 4: return QStringLiteral("INATIVO");
    case 5: return QStringLiteral("SPC");
    default: return {};
    }
}

namespace {
// The 27 federation units, shared by the three lists below. It returns a fresh list on each call,
// so a caller can add its own extra codes without changing the others' lists. The order is kept as
// written and is not strictly alphabetical (AP comes before AM).
QStringList estados() {
    return QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RR RO RJ RN RS SC SP SE TO")
        .split(QLatin1Char(' '));
}
}  // namespace

const QStringList& listaUF() {
    static const QStringList l = [] {
        QStringList e = estados();
        // Puts "EX" right behind "ES": ES has index 7, so EX goes in at 8, ahead of GO. The
        // position is looked up, not fixed, so it survives a change in the base list as long as
        // "ES" stays in it.
        e.insert(e.indexOf(QStringLiteral("ES")) + 1, QStringLiteral("EX"));
        return e;
    }();
    return l;
}

const QStringList& listaRgEstado() {
    // The << appends to the temporary list that estados() returned, so "FN" ends up last, in this
    // list alone.
    static const QStringList l = estados() << QStringLiteral("FN");
    return l;
}

const QStringList& listaUFResponsavel() {
    // Unlike listaUF(), "EX" stands at the very end here, after "FN".
    static const QStringList l = estados() << QStringLiteral("FN") << QStringLiteral("EX");
    return l;
}

const QStringList& listaRgOrgao() {
    // The string pieces are joined before the split, so the blank at the end of each piece
    // matters: without the one after "COREN", that entry and the next would merge into "CORENCRA".
    static const QStringList l =
        QStringLiteral("SSP PMMG PCMG CNT DIC CTPS FGTS IFP IPF IML MTE MMA MAE MEX POF POM SES SSP SJS SJTS COREN "
                       "CRA CRAS CRB CRC CRE CREA CRECI CREFIT CRF CRM CRN CRO CRP CRPRE CRQ CRRC CRMV DPF EST ICLA "
                       "OAB OMB IFP OUT")
            .split(QLatin1Char(' '));
    return l;
}

const QStringList& listaEstadoCivil() {
    static const QStringList l{QStringLiteral("CASADO(A)"), QStringLiteral("SOLTEIRO(A)"), QStringLiteral("VIUVO(A)"),
                               QStringLiteral("AMASIADO(A)"), QStringLiteral("DESQUITADO(A)")};
    return l;
}

const QStringList& listaParentesco() {
    static const QStringList l{
        QStringLiteral("AMIGO(A)"),    QStringLiteral("AVO"),      QStringLiteral("COLEGA TRABALHO"),
        QStringLiteral("CONJUGE"),     QStringLiteral("CUNHADO(A)"), QStringLiteral("FILHO(A)"),
        QStringLiteral("IRMA(O)"),     QStringLiteral("MAE"),      QStringLiteral("NETO(A)"),
        QStringLiteral("PAI"),         QStringLiteral("SOBRINHO(A)"), QStringLiteral("SOGRO(A)"),
        QStringLiteral("TIO(A)"),      QStringLiteral("VIZINHO(A)")};
    return l;
}

// Combines two sources: the user code comes first from the module and, if that leaves it empty,
// from the access session; idUC comes from the session alone. With neither present the Operador
// keeps its default values.
Operador operadorAtual() {
    Operador o;
    // frmmodulo() is used only after temModulo() has confirmed that there is a module.
    if (core::temModulo())
        o.codigo = core::frmmodulo().cod_usuario;
    const core::SessaoAcesso* s = core::sessaoAtual();
    // There may be no session at all, or a session without a user; both leave idUC at its default.
    if (s && s->usuario()) {
        o.idUC = s->usuario()->id;
        if (o.codigo.isEmpty())
            o.codigo = s->usuario()->codigo;
    }
    return o;
}

// Turns what was typed into "code name", or gives nullopt when no client has that code. Its own
// result can be passed in again: from "000012 MARIA" the first six characters give "000012", which
// finds the same client.
std::optional<QString> textoCliente(db::Conexao& conexao, const QString& digitado) {
    // The cut comes before the trim, so leading blanks count towards the six characters: "   12
    // MARIA" is cut to "   12 " and then trimmed to "12".
    const QString codigo = core::zerarcodigo(digitado.left(6).trimmed(), 6);
    db::Consulta q(conexao, QStringLiteral("select NOME from c000007 where CODIGO = :c"));
    q.param(QStringLiteral("c"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return codigo + QLatin1Char(' ') + q.texto(QStringLiteral("NOME"));
}

std::optional<Cliente> lerCliente(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000007 where CODIGO = :CODIGO").arg(listaColunas()));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    return primeiro(q);
}

// Prepares a client in memory; no row of c000007 is inserted until gravarCliente() is called with
// novo set. The code is obtained here already, through econexao2, so it is known before the save.
Cliente novoCliente(db::Conexao& econexao2, const Operador& operador, const QString& documento) {
    Cliente c;
    c.CODIGO = core::codifica(econexao2, QStringLiteral("000007"));
    c.CODUSUARIO = operador.codigo;
    // 1 is the approved state, see situacaoTela().
    c.SITUACAO = 1;
    // The time is set to midnight, so the registration carries the day without a time of day.
    c.DATA_CADASTRO = QDateTime(QDate::currentDate(), QTime(0, 0));
    c.CPF = documento;
    return c;
}

// Works in a fixed order: checks, normalising, the client row in its own transaction, then the
// log, contact and audit entries. The caller's cliente is changed in place, so after the call it
// holds the upper-case name and lower-case e-mails that were stored. Each refusal passes the name
// of the field at fault as the last argument of ErroCadastro.
void gravarCliente(const ConexoesCliente& conexoes, Cliente& cliente, bool novo, bool contato,
                   const Operador& operador, const Cliente* lido) {
    const QString titulo = QStringLiteral("Atenção");
    if (cliente.UF.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um Estado válido para este cliente!"), titulo,
                           QStringLiteral("UF"));
    // A blank state was refused above with its own message, so this one concerns a state that was
    // filled in but is not known. Both checks look at a trimmed copy and leave cliente.UF as it
    // is.
    if (!core::ChecaEstado(cliente.UF.trimmed()))
        throw ErroCadastro(QStringLiteral("Unidade de Federação Inválida..."), titulo, QStringLiteral("UF"));
    if (cliente.NOME.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um nome válido para este cliente!"), titulo,
                           QStringLiteral("NOME"));
    // Done before the write so that the row, the log texts and the contact all carry the same
    // spelling of the name.
    cliente.NOME = core::maiusculas(cliente.NOME);
    cliente.EMAIL = cliente.EMAIL.toLower();
    cliente.EMAIL2 = cliente.EMAIL2.toLower();
    // A date mask left unfilled still contains its slashes: "  /  /    " trimmed is "/  /". Both
    // that and a blank text are stored as kNascimentoVazio, so an empty birth date has one form
    // only.
    if (cliente.NASCIMENTO.trimmed().isEmpty() || cliente.NASCIMENTO.trimmed() == QLatin1String("/  /"))
        cliente.NASCIMENTO = kNascimentoVazio;

    // An exception from linha::gravar leaves the function here, before any of the entries below
    // are written.
    db::Transacao t(conexoes.Conexao);
    linha::gravar(t, QStringLiteral("c000007"), colunas(), cliente, novo, lido);
    t.confirmar();

    // The log, contact and audit rows commit on their own connections: written
    // only after the client row, so a save that failed leaves none of them.
    core::logUC(conexoes.conn, operador.idUC,
                (novo ? QStringLiteral("Incluiu Cliente - ") : QStringLiteral("Alterou Cliente - ")) + cliente.NOME,
                novo ? 1 : 2);
    // The contact is created only along with a new client; altering a client later does not reach
    // the agenda, whatever contato says.
    if (novo && contato)
        core::agenda(conexoes.econexao2, QStringLiteral("1"), QStringLiteral("CLIENTE"), cliente.NOME,
                     cliente.TELEFONE1, cliente.TELEFONE2, QString(), cliente.CELULAR, cliente.EMAIL, QString(),
                     QString(), QStringLiteral("1"));
    core::log(conexoes.econexao2, operador.codigo, QStringLiteral("CLIENTE"), cliente.CODIGO,
              novo ? QStringLiteral("INCLUIU") : QStringLiteral("ALTEROU"), cliente.NOME);
}

// The checks run from permission to references to existence, and the first that fails throws with
// nothing deleted. The log entries follow only after the deletion is confirmed.
void excluirCliente(const ConexoesCliente& conexoes, const QString& CODIGO, const Operador& operador,
                    const Autentica& autentica) {
    // An empty autentica counts as a refusal, so a caller that supplies no check cannot delete.
    // The test for empty must come first, because calling an empty function would fail.
    if (!autentica || !autentica(QStringLiteral("Excluir cliente"), 4))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    // Tells whether a table has at least one row for this client. In "first 1 1" the first number
    // limits the result to one row and the second is just a constant to select, as no column value
    // is needed. A table name cannot be a query parameter, hence arg(); it is given only the fixed
    // names below.
    auto existe = [&](const QString& tabela) {
        db::Consulta q(conexoes.Conexao,
                       QStringLiteral("select first 1 1 from %1 where CODCLIENTE = :CODCLIENTE").arg(tabela));
        q.param(QStringLiteral("CODCLIENTE"), CODIGO);
        return q.proxima();
    };
    // The instalments are looked at before the sales, so a client with both gets this message.
    if (existe(QStringLiteral("c000049")))
        throw ErroCadastro(QStringLiteral("Este cliente possue movimento de parcelas (contas a receber/recebidas) em "
                                          "seu nome! Impossível excluir!"),
                           QStringLiteral("Erro"));
    if (existe(QStringLiteral("c000048")))
        throw ErroCadastro(QStringLiteral("Este cliente possue movimento de vendas em seu nome! Impossível excluir!"),
                           QStringLiteral("Erro"));
    // Read before the delete because both log entries need the name, which is gone with the row
    // afterwards.
    const std::optional<Cliente> c = lerCliente(conexoes.Conexao, CODIGO);
    if (!c)
        throw ErroCadastro(QStringLiteral("Nenhum registro foi selecionado!"), QStringLiteral("Erro"));

    db::Transacao t(conexoes.Conexao);
    db::Consulta d(t, QStringLiteral("delete from c000007 where CODIGO = :CODIGO"));
    d.param(QStringLiteral("CODIGO"), CODIGO);
    d.executar();
    t.confirmar();
    core::log(conexoes.econexao2, operador.codigo, QStringLiteral("CLIENTE"), CODIGO, QStringLiteral("EXCLUIU"),
              c->NOME);
    core::logUC(conexoes.conn, operador.idUC, QStringLiteral("Excluiu Cliente - ") + c->NOME, 3);
}

// Only TIPO 2 sets the first argument; any other value, 0 included, is treated like TIPO 1.
QString documentoCliente(int TIPO, const QString& documento) {
    return documentoFormatado(TIPO == 2, documento, QStringLiteral("CPF"), u'/');
}

// A text longer than its column matches no row; the engine would refuse it as a parameter.
constexpr int kLarguraCPF = 18;
// Counted in characters, while kLarguraCPF is compared with the UTF-16 length.
constexpr int kLarguraNOME = 80;

// The text is compared exactly, so it must have the same punctuation as the stored one. When
// several clients share a document, the lowest code is returned.
std::optional<Cliente> clientePorDocumento(db::Conexao& conexao, const QString& CPF) {
    if (CPF.size() > kLarguraCPF)
        return std::nullopt;
    db::Consulta q(conexao,
                   QStringLiteral("select first 1 %1 from c000007 where CPF = :CPF order by CODIGO").arg(listaColunas()));
    q.param(QStringLiteral("CPF"), CPF);
    return primeiro(q);
}

// Looks for another client with this name, ignoring case. CODIGO is the client being edited and is
// left out, otherwise saving it unchanged would report itself as a duplicate. Of several matches
// the lowest code is returned.
std::optional<Cliente> clienteComMesmoNome(db::Conexao& conexao, const QString& NOME, const QString& CODIGO) {
    // the column counts characters; an emoji is two UTF-16 units
    if (NOME.toUcs4().size() > kLarguraNOME)
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000007 where upper(NOME) = upper(:NOME) and "
                                           "CODIGO <> :CODIGO order by CODIGO")
                                .arg(listaColunas()));
    q.param(QStringLiteral("NOME"), NOME).param(QStringLiteral("CODIGO"), CODIGO);
    return primeiro(q);
}

// Builds only the question, with the code, name and address of the client found, as in "000012 -
// MARIA"; asking it and acting on the answer is up to the caller.
QString perguntaNomeDuplicado(const Cliente& outro) {
    return QStringLiteral("Existe um cliente cadastrado com este nome!\n") + outro.CODIGO + QStringLiteral(" - ") +
           outro.NOME + QStringLiteral("\nEndereço: ") + outro.ENDERECO + QStringLiteral("!\nDeseja prosseguir?");
}

// CODIGO as second sort key fixes the order among clients with the same name, so moving through
// the list stays predictable.
QStringList codigosClientes(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO from c000007 order by NOME, CODIGO"));
    QStringList l;
    while (q.proxima())
        l << q.texto(QStringLiteral("CODIGO"));
    return l;
}

namespace {
// The statement must have a :CODIGO parameter and return its value under the name NOME, which is
// why the callers use "as NOME" for other columns. An empty code gives an empty text without a
// query, the same result as a code that has no row.
QString primeiroTexto(db::Conexao& conexao, const QString& sql, const QString& codigo) {
    if (codigo.isEmpty())
        return {};
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("CODIGO"), codigo);
    return q.proxima() ? q.texto(QStringLiteral("NOME")) : QString();
}
}  // namespace

// Looks up the names behind the client's four codes, with a query for each code that is filled in.
// The seller is found here whatever his FUNCAO, so a client keeps showing the name of someone who
// is no longer a seller; nomePorCodigo() is stricter.
NomesCliente nomesCliente(db::Conexao& conexao, const Cliente& c) {
    NomesCliente n;
    n.vendedor = primeiroTexto(conexao, QStringLiteral("select NOME from c000008 where CODIGO = :CODIGO"), c.CODVENDEDOR);
    n.convenio = primeiroTexto(conexao, QStringLiteral("select NOME from c000071 where CODIGO = :CODIGO"), c.CODCONVENIO);
    n.usuario = primeiroTexto(conexao, QStringLiteral("select USUARIO as NOME from c000003 where CODIGO = :CODIGO"),
                              c.CODUSUARIO);
    n.regiao = primeiroTexto(conexao, QStringLiteral("select REGIAO as NOME from c000005 where CODIGO = :CODIGO"),
                             c.CODREGIAO);
    return n;
}

// Checks a code that was entered: nullopt means there is no such row, while a row with an empty
// name gives an empty text. Callers should therefore test the optional and not the text.
std::optional<QString> nomePorCodigo(db::Conexao& conexao, CodigoCliente tipo, const QString& codigo) {
    // A code of more than six characters is answered as not found without being sent to the
    // database.
    if (codigo.size() > 6)
        return std::nullopt;
    QString sql;
    // There is no default branch, so a new kind of code needs its own case here; otherwise sql
    // would stay empty.
    switch (tipo) {
    case CodigoCliente::Regiao:
        sql = QStringLiteral("select REGIAO as NOME from c000005 where CODIGO = :CODIGO");
        break;
    case CodigoCliente::Vendedor:
        // For this kind the row must also have the function VENDEDOR, in any case, so the code of
        // another employee is reported as not found.
        sql = QStringLiteral("select NOME from c000008 where CODIGO = :CODIGO and upper(FUNCAO) = 'VENDEDOR'");
        break;
    case CodigoCliente::Convenio:
        sql = QStringLiteral("select NOME from c000071 where CODIGO = :CODIGO");
        break;
    }
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("CODIGO"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return q.texto(QStringLiteral("NOME"));
}

// Follows the order of the codes, not of the texts, and keeps texts that occur twice.
QStringList condicoesPagamento(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select CONDPGTO from c000015 order by CODIGO"));
    QStringList l;
    while (q.proxima())
        l << q.texto(QStringLiteral("CONDPGTO"));
    return l;
}

// Takes its values from a single row of c000001. For the CPF setting, null and 1 both give true
// and only a stored 0 gives false.
ConfiguracaoCliente configuracaoCliente(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CLIENTE_PEDE_CPF, CONTASRECEBER_CARENCIA, "
                                           "CONTASRECEBER_TAXAJUROS, CONTASRECEBER_MULTA from c000001"));
    ConfiguracaoCliente c;
    // Without a settings row the defaults of ConfiguracaoCliente apply.
    if (!q.proxima())
        return c;
    // An empty setting is not "0": the start dialog is shown.
    c.pedeCpf = q.ehNulo(QStringLiteral("CLIENTE_PEDE_CPF")) || q.inteiro(QStringLiteral("CLIENTE_PEDE_CPF")) != 0;
    c.carencia = static_cast<int>(q.inteiro(QStringLiteral("CONTASRECEBER_CARENCIA")));
    c.taxaJuros = q.real(QStringLiteral("CONTASRECEBER_TAXAJUROS"));
    c.multa = q.real(QStringLiteral("CONTASRECEBER_MULTA"));
    return c;
}

QList<ServicoPeriodico> servicosPeriodicos(db::Conexao& conexao, const QString& CODCLIENTE) {
    // The left joins keep a service in the list even when its code or its technician no longer has
    // a row. The NOME selected is the technician's, from c000008. The ID settles the order of
    // services with the same last date.
    db::Consulta q(conexao, QStringLiteral(
                                "select p.STATUS, p.CODSERVICO, s.SERVICO, p.MARCA, p.MODELO, p.SERIE, "
                                "p.ULTIMA_MANUTENCAO, p.PERIODO, f.NOME from servicos_periodicos p "
                                "left join c000011 s on s.CODIGO = p.CODSERVICO "
                                "left join c000008 f on f.CODIGO = p.CODTECNICO "
                                "where p.CODCLIENTE = :CODCLIENTE order by p.ULTIMA_MANUTENCAO, p.ID"));
    q.param(QStringLiteral("CODCLIENTE"), CODCLIENTE);
    QList<ServicoPeriodico> l;
    while (q.proxima()) {
        ServicoPeriodico p;
        p.status = q.texto(QStringLiteral("STATUS"));
        p.codigoServico = q.texto(QStringLiteral("CODSERVICO"));
        p.servico = q.texto(QStringLiteral("SERVICO"));
        p.marca = q.texto(QStringLiteral("MARCA"));
        p.modelo = q.texto(QStringLiteral("MODELO"));
        p.serie = q.texto(QStringLiteral("SERIE"));
        p.tecnico = q.texto(QStringLiteral("NOME"));
        // Without a last maintenance there is nothing to count from, so both dates stay at their
        // defaults.
        if (!q.ehNulo(QStringLiteral("ULTIMA_MANUTENCAO"))) {
            p.ultima = q.data(QStringLiteral("ULTIMA_MANUTENCAO"));
            // PERIODO is a number of days: a last maintenance on 10 January with a period of 30
            // gives 9 February. The next date is worked out on each read and not taken from a
            // column.
            p.proxima = p.ultima.addDays(q.inteiro(QStringLiteral("PERIODO")));
        }
        l << p;
    }
    return l;
}

QList<Autorizado> lerAutorizados(db::Conexao& conexao, const QString& CODCLIENTE) {
    db::Consulta q(conexao, QStringLiteral("select ID, CODCLIENTE, NOME, PARENTESCO, TELEFONE from c000070 "
                                           "where CODCLIENTE = :CODCLIENTE order by NOME, ID"));
    q.param(QStringLiteral("CODCLIENTE"), CODCLIENTE);
    QList<Autorizado> l;
    // The values are assigned by position, so their order here must match the order of the fields
    // in Autorizado.
    while (q.proxima())
        l.append({static_cast<int>(q.inteiro(QStringLiteral("ID"))), q.texto(QStringLiteral("CODCLIENTE")),
                  q.texto(QStringLiteral("NOME")), q.texto(QStringLiteral("PARENTESCO")),
                  q.texto(QStringLiteral("TELEFONE"))});
    return l;
}

// An ID of 0 means a new person and leads to an insert; any other ID updates that row. The owner
// is always the CODCLIENTE argument, whatever the object held before, and the name is put in upper
// case in the caller's object too.
void gravarAutorizado(db::Conexao& conexao, const QString& CODCLIENTE, Autorizado& autorizado,
                      const Autorizado* lido) {
    // For an existing person lido is dereferenced further down, so this requirement comes first,
    // before autorizado is changed or a transaction is begun.
    if (autorizado.ID != 0)
        core::exigirLinhaLida(lido, QStringLiteral("c000070"));
    autorizado.CODCLIENTE = CODCLIENTE;
    autorizado.NOME = core::maiusculas(autorizado.NOME);
    db::Transacao t(conexao);
    // Compares the stored row with the values in lido, not with the new ones in autorizado. It
    // runs in the same transaction as the update below, so check and write belong together.
    if (autorizado.ID != 0)
        core::conferirLinhaLida(t, QStringLiteral("c000070"),
                                {QStringLiteral("CODCLIENTE"), QStringLiteral("NOME"), QStringLiteral("PARENTESCO"),
                                 QStringLiteral("TELEFONE")},
                                {{QStringLiteral("ID"), lido->ID},
                                 {QStringLiteral("CODCLIENTE"), lido->CODCLIENTE},
                                 {QStringLiteral("NOME"), lido->NOME},
                                 {QStringLiteral("PARENTESCO"), lido->PARENTESCO},
                                 {QStringLiteral("TELEFONE"), lido->TELEFONE}},
                                QStringLiteral("ID"));
    if (autorizado.ID == 0) {
        db::Consulta q(t, QStringLiteral("insert into c000070 (CODCLIENTE, NOME, PARENTESCO, TELEFONE) values "
                                         "(:CODCLIENTE, :NOME, :PARENTESCO, :TELEFONE) returning ID"));
        q.param(QStringLiteral("CODCLIENTE"), autorizado.CODCLIENTE)
            .param(QStringLiteral("NOME"), autorizado.NOME)
            .param(QStringLiteral("PARENTESCO"), autorizado.PARENTESCO)
            .param(QStringLiteral("TELEFONE"), autorizado.TELEFONE);
        q.executar();
        // The insert itself returns the generated key, so no second query is needed. With the ID
        // filled in, a later save of the same object takes the update branch.
        autorizado.ID = static_cast<int>(q.inteiro(QStringLiteral("ID")));
    } else {
        db::Consulta q(t, QStringLiteral("update c000070 set CODCLIENTE = :CODCLIENTE, NOME = :NOME, PARENTESCO = "
                                         ":PARENTESCO, TELEFONE = :TELEFONE where ID = :ID"));
        q.param(QStringLiteral("CODCLIENTE"), autorizado.CODCLIENTE)
            .param(QStringLiteral("NOME"), autorizado.NOME)
            .param(QStringLiteral("PARENTESCO"), autorizado.PARENTESCO)
            .param(QStringLiteral("TELEFONE"), autorizado.TELEFONE)
            .param(QStringLiteral("ID"), autorizado.ID);
        q.executar();
    }
    t.confirmar();
}

// An ID without a row deletes nothing and the transaction is confirmed all the same; the caller is
// not told the difference.
void excluirAutorizado(db::Conexao& conexao, int ID) {
    db::Transacao t(conexao);
    db::Consulta q(t, QStringLiteral("delete from c000070 where ID = :ID"));
    q.param(QStringLiteral("ID"), ID);
    q.executar();
    t.confirmar();
}

}  // namespace cadastros
