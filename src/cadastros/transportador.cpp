// The carrier table c000010.
#include "cadastros/transportador.h"

#include "cadastros/documento.h"
#include "cadastros/erro.h"
#include "cadastros/linha_tabela.h"
#include "core/cadastro.h"
#include "core/codigos.h"
#include "core/logs.h"

namespace cadastros {

namespace {

using Col = linha::Coluna<Transportador>;
// The member name doubles as the column name: C(CPF) expands to Col{"CPF", &Transportador::CPF}.
// Renaming a member therefore changes the SQL built from this list.
#define C(campo) Col{#campo, &Transportador::campo}
const std::vector<Col>& colunas() {
    static const std::vector<Col> c{C(CODIGO), C(TIPO),   C(NOME),  C(CPF),  C(RG),     C(ENDERECO),
                                    C(NUMERO), C(BAIRRO), C(CIDADE), C(UF),  C(CEP),    C(COD_MUNICIPIO_IBGE),
                                    C(IBGE),   C(TELEFONE), C(CELULAR), C(PLACA), C(UFPLACA), C(ANTT),
                                    C(OBS1),   C(OBS2),   C(OBS3),  C(DATA)};
    return c;
}
#undef C

const QString kTabela = QStringLiteral("c000010");
constexpr int kLarguraCPF = 25;

}  // namespace

// The list is built on the first call and kept, so the returned reference stays valid. Codes must
// be parted by exactly one space, since split() would turn a double space into an empty entry.
const QStringList& listaUFPlaca() {
    static const QStringList l =
        QStringLiteral("SP MG RJ RS SC PR ES DF MT MS GO TO BA SE AL PB PE MA RN CE PI PA AM AP FN AC RR RO EX")
            .split(QLatin1Char(' '));
    return l;
}

// Surrounding spaces are ignored, so " 2 " counts as "2". An empty text raises too, and the error
// names TIPO as its field.
RotulosTransportador rotulosTipoTransportador(const QString& tipo) {
    if (tipo.trimmed() == QLatin1String("1"))
        return {QStringLiteral("RG:"), QStringLiteral("CPF")};
    if (tipo.trimmed() == QLatin1String("2"))
        return {QStringLiteral("Insc.Est.:"), QStringLiteral("CNPJ:")};
    throw ErroCadastro(QStringLiteral("Favor digitar 1 ou 2!"), QStringLiteral("Atenção"), QStringLiteral("TIPO"));
}

// Never raises: any stored value other than 2, including the default 0, gets the captions of kind
// 1.
RotulosTransportador rotulosTransportadorGravado(int TIPO) {
    if (TIPO == 2)
        return {QStringLiteral("INSC.EST.:"), QStringLiteral("CNPJ:")};
    return {QStringLiteral("C.IDENTID.:"), QStringLiteral("CPF")};
}

std::optional<Transportador> lerTransportador(db::Conexao& conexao, const QString& CODIGO) {
    db::Consulta q(conexao, QStringLiteral("select %1 from c000010 where CODIGO = :CODIGO").arg(linha::lista(colunas())));
    q.param(QStringLiteral("CODIGO"), CODIGO);
    return linha::primeiro(colunas(), q);
}

QStringList codigosTransportadores(db::Conexao& conexao) { return linha::codigos(conexao, kTabela); }

// Only CODIGO is filled and no row is written here; TIPO stays 0 until the caller sets it.
Transportador novoTransportador(db::Conexao& econexao2) {
    Transportador t;
    t.CODIGO = core::codifica(econexao2, QStringLiteral("000010"));
    return t;
}

void gravarTransportador(const ConexoesCadastro& conexoes, Transportador& tr, bool novo, const Operador& operador,
                         const Transportador* lido) {
    // Checked before the transaction opens, so a refusal touches nothing in the database.
    if (tr.NOME.trimmed().isEmpty())
        throw ErroCadastro(QStringLiteral("Favor informar um nome válido para este transportador!"),
                           QStringLiteral("Atenção"), QStringLiteral("NOME"));
    db::Transacao t(conexoes.Conexao);
    linha::gravar(t, kTabela, colunas(), tr, novo, lido);
    t.confirmar();
    // Logged only after the commit, on the other connection: a write that throws leaves no log
    // entry, while a failure here leaves the row saved.
    core::logUC(conexoes.conn, operador.idUC,
                (novo ? QStringLiteral("Incluiu Transportadoras - ") : QStringLiteral("Alterou Transportadoras - "))
                    + tr.NOME,
                novo ? 1 : 2);
}

void excluirTransportador(const ConexoesCadastro& conexoes, const QString& CODIGO, const Operador& operador,
                          const Autentica& autentica) {
    // An empty autentica counts as a refusal, so a caller that passes none cannot delete.
    if (!autentica || !autentica(QStringLiteral("Excluir transportador"), 4))
        throw ErroCadastro(QStringLiteral("Acesso não permitido!"), QStringLiteral("Erro!"));
    // Read before the delete because the log entry below needs NOME once the row is gone.
    const std::optional<Transportador> tr = lerTransportador(conexoes.Conexao, CODIGO);
    if (!tr)
        throw ErroCadastro(QStringLiteral("Registro não encontrado!!"), QStringLiteral("Erro"));
    linha::excluir(conexoes.Conexao, kTabela, CODIGO);
    core::logUC(conexoes.conn, operador.idUC, QStringLiteral("Excluiu Transportador - ") + tr->NOME, 3);
}

QString documentoTransportador(int TIPO, const QString& documento) {
    return documentoFormatado(TIPO != 1, documento, QStringLiteral("CPF"), u'/');
}

// The text is compared exactly as given, so pass it in the stored form, punctuation included.
// Empty text or text over 25 characters returns nothing without running a query. When several
// carriers share a document, the lowest CODIGO wins.
std::optional<Transportador> transportadorPorDocumento(db::Conexao& conexao, const QString& CPF) {
    if (CPF.isEmpty() || CPF.size() > kLarguraCPF)
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000010 where CPF = :CPF order by CODIGO")
                                .arg(linha::lista(colunas())));
    q.param(QStringLiteral("CPF"), CPF);
    return linha::primeiro(colunas(), q);
}

// "42" becomes "00042" and an empty text "00000". Nothing checks for digits, so "12A" becomes
// "0012A".
QString numeroTransportador(const QString& numero) {
    return numero.size() >= 5 ? numero : numero.rightJustified(5, QLatin1Char('0'));
}

}  // namespace cadastros
