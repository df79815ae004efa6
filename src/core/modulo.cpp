#include "core/modulo.h"

#include "core/dialogos.h"
#include "core/estrutura.h"
#include "core/formatos.h"
#include "core/logs.h"
#include "gerado/versao.h"
#include "platform/caminhos.h"

#include <future>

namespace core {

namespace {
std::unique_ptr<Tfrmmodulo>& moduloAtual() {
    static std::unique_ptr<Tfrmmodulo> m;
    return m;
}
}  // namespace

Tfrmmodulo::Tfrmmodulo() = default;

Tfrmmodulo::~Tfrmmodulo() { fecharConexoes(); }

void Tfrmmodulo::fecharConexoes() {
    for (db::Conexao* c : {&conn, &econexao2, &ConexaoLocal, &Conexao}) {
        try {
            c->fechar();
        } catch (...) {
        }
    }
}

std::optional<QString> mascaraDecimais(int casas, bool quantidade) {
    if (casas == 0 && quantidade)
        return QStringLiteral("###,###,##0");
    if (casas >= 2 && casas <= 7)
        return QStringLiteral("###,###,##0.") + QString(casas, QLatin1Char('0'));
    return std::nullopt;
}

void Tfrmmodulo::aplicarConfiguracoes() {
    db::Consulta q(Conexao, QStringLiteral(
                                "select first 1 CASAS_DECIMAIS_QTDE, CASAS_DECIMAIS_VALOR, VENDA_PORTA_IMPRESSORA, "
                                "ESTOQUE_NEGATIVO, ECF_MODELO, ECF_PORTA, IMPRIME_DUPLICATA, IMPRIME_CUPOM_VINCULADO, "
                                "IMPRIME_PRODUTOS_VINCULADOS, IMPRIME_COMPROVANTE_DEBITO, RAMO_ATIVIDADE "
                                "from C000001"));
    if (!q.proxima())
        throw db::Erro(QStringLiteral("A tabela de configurações (c000001) não tem nenhuma linha."));
    const int qtde = static_cast<int>(q.inteiro(QStringLiteral("CASAS_DECIMAIS_QTDE")));
    const int valor = static_cast<int>(q.inteiro(QStringLiteral("CASAS_DECIMAIS_VALOR")));
    // a value outside the list leaves the mask and the count as they were
    if (auto m = mascaraDecimais(qtde, true)) {
        vmascara_qtde = *m;
        vcasas_qtde = qtde;
    }
    if (auto m = mascaraDecimais(valor, false)) {
        vmascara_valor = *m;
        vcasas_valor = valor;
        vexpoente_valor = -valor;
    }
    vporta_impressora = q.texto(QStringLiteral("VENDA_PORTA_IMPRESSORA"));
    vestoque_negativo = q.inteiro(QStringLiteral("ESTOQUE_NEGATIVO")) == 1;
    vecf_modelo = q.texto(QStringLiteral("ECF_MODELO"));
    vecf_porta = q.texto(QStringLiteral("ECF_PORTA"));
    vimprime_duplicata = QString::number(q.inteiro(QStringLiteral("IMPRIME_DUPLICATA")));
    vimprime_cupom_vinculado = QString::number(q.inteiro(QStringLiteral("IMPRIME_CUPOM_VINCULADO")));
    vimprime_produtos_vinculados = QString::number(q.inteiro(QStringLiteral("IMPRIME_PRODUTOS_VINCULADOS")));
    vimprime_comprovante_debito = QString::number(q.inteiro(QStringLiteral("IMPRIME_COMPROVANTE_DEBITO")));
    vramo_atividade = static_cast<int>(q.inteiro(QStringLiteral("RAMO_ATIVIDADE")));
}

void Tfrmmodulo::carregarConfiguracoes() {
    aplicarConfiguracoes();
    db::Consulta q(Conexao, QStringLiteral("select first 1 IMPRIMI_ORCAMENTO_AUTO from C000001"));
    if (q.proxima() && q.inteiro(QStringLiteral("IMPRIMI_ORCAMENTO_AUTO")) == 1)
        imprimir_orcamento_auto = 1;
}

void Tfrmmodulo::carregarEmitente() {
    db::Consulta q(Conexao, QStringLiteral("select first 1 CODIGO, NOME, FANTASIA, UF, CEP, TELEFONE, CNPJ, IE, "
                                           "ENDERECO, BAIRRO, CIDADE from C999999"));
    if (!q.proxima())
        return;
    auto t = [&](const char* c) { return q.texto(QString::fromLatin1(c)); };
    vemp_codigo = t("CODIGO");
    vemp_nome = t("NOME");
    vemp_fantasia = t("FANTASIA");
    vemp_uf = t("UF");
    vemp_cep = t("CEP");
    vemp_telefone = t("TELEFONE");
    vemp_cnpj = t("CNPJ");
    vemp_ie = t("IE");
    vemp_endereco = t("ENDERECO") + QStringLiteral(" - ") + t("BAIRRO");
    vemp_cidade = t("CIDADE") + QStringLiteral("/") + t("UF");
}

db::Parametros parametrosBanco(const QString& host, const QString& arquivo, const ConfigCom& config) {
    db::Parametros p;
    p.host = host.trimmed();
    p.arquivo = p.host.isEmpty() ? platform::mapearCaminho(arquivo) : arquivo;
    p.usuario = config.usuario;
    p.senha = config.senha;
    return p;
}

namespace {

// The module's work without a window, on any thread: a failure closes what
// was opened and raises FimDoPrograma carrying the text the user is shown.
std::unique_ptr<Tfrmmodulo> prepararModulo(const OpcoesModulo& opcoes) {
    auto m = std::make_unique<Tfrmmodulo>();
    m->EMSincronizacaoMani = false;
    const QString arquivoCom = opcoes.arquivoComIni.isEmpty()
                                   ? platform::mapearCaminho(QStringLiteral("ini\\com.ini"))
                                   : opcoes.arquivoComIni;
    try {
        m->config = lerComIni(arquivoCom);
    } catch (const ErroConfiguracao& e) {
        throw FimDoPrograma(e.texto());
    }
    if (m->config.host)
        m->legendaPrincipal = legendaServidor(*m->config.host);
    m->tipo_conexao = m->config.tipo_conexao;
    m->oslibera = m->config.oslibera;

    try {
        m->Conexao.abrir(parametrosBanco(m->config.host.value_or(QString()), m->config.banco, m->config));
    } catch (const db::Erro&) {
        m->fecharConexoes();
        throw FimDoPrograma(QStringLiteral("Não foi possível conectar no banco de dados."));
    }

    try {
        // The structure is checked here, before any screen reads the
        // database. The embedded engine gives every attachment its own read
        // of the catalogue: the report database and the two secondary
        // connections attach on threads of their own, past the login
        // window's showing; each use of one waits for it, and the login
        // first waits for all three and reads the settings (concluirAbertura).
        m->VersaoBD = opcoes.versao.isEmpty() ? QStringLiteral(OMBRISA_VERSAO) : opcoes.versao;
        ConferirEstrutura(m->Conexao, m->VersaoBD, &m->avisosEstrutura);
        // started only now: attaching beside the checks slowed them
        const db::Parametros principal = m->Conexao.parametros();
        m->ConexaoLocal.abrirEmSegundoPlano(parametrosBanco(m->config.hostRelatorio, m->config.bancoRelatorio, m->config));
        m->econexao2.abrirEmSegundoPlano(principal);
        m->conn.abrirEmSegundoPlano(principal);
    } catch (const db::Erro& e) {
        // the main database opened but the rest could not be prepared: say
        // what failed rather than leave the program half-started
        m->fecharConexoes();
        throw FimDoPrograma(e.texto());
    }
    m->vsql_localizar.clear();
    return m;
}

}  // namespace

std::future<std::unique_ptr<Tfrmmodulo>> iniciarModulo(const OpcoesModulo& opcoes) {
    // what the process shares is set here, before the other thread exists
    ajustarFormatosProcesso(formatosProcesso());
    // users see the engine's errors in Portuguese; the engine's text and the statement go here
    db::definirRegistroDeErros([](const QString& detalhe) { Logtxt(QStringLiteral("Erro no banco de dados: ") + detalhe); });
    return std::async(std::launch::async, [opcoes] { return prepararModulo(opcoes); });
}

std::unique_ptr<Tfrmmodulo> criarModulo(std::future<std::unique_ptr<Tfrmmodulo>>& preparo) {
    try {
        return preparo.get();
    } catch (const FimDoPrograma& e) {
        dialogos().Mensagem(QStringLiteral("Varlento"), QString::fromStdString(e.what()), {TMyButtons::mbOkmm},
                            TMyIconeMensagemMemo::icErromm);
        throw;
    }
}

std::unique_ptr<Tfrmmodulo> criarModulo(const OpcoesModulo& opcoes) {
    auto preparo = iniciarModulo(opcoes);
    std::unique_ptr<Tfrmmodulo> m = criarModulo(preparo);
    m->concluirAbertura();
    return m;
}

void Tfrmmodulo::concluirAbertura() {
    if (aberturaConcluida_)
        return;
    try {
        for (db::Conexao* c : {&ConexaoLocal, &econexao2, &conn})
            c->esperarAbertura();
        carregarConfiguracoes();
        carregarEmitente();
        aberturaConcluida_ = true;
    } catch (const db::Erro& e) {
        fecharConexoes();
        dialogos().Mensagem(QStringLiteral("Varlento"), e.texto(), {TMyButtons::mbOkmm}, TMyIconeMensagemMemo::icErromm);
        throw FimDoPrograma(e.texto());
    }
}

void Recomunicar(Tfrmmodulo& modulo) {
    const db::Parametros p = modulo.Conexao.parametros();
    modulo.econexao2.fechar();
    modulo.econexao2.abrir(p);
    modulo.conn.fechar();
    modulo.conn.abrir(p);
}

Tfrmmodulo& frmmodulo() {
    if (!moduloAtual())
        throw std::logic_error("data module not created");
    return *moduloAtual();
}

bool temModulo() { return moduloAtual() != nullptr; }

void definirModulo(std::unique_ptr<Tfrmmodulo> modulo) { moduloAtual() = std::move(modulo); }

}  // namespace core
