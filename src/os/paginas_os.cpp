// The page models' templates and datasets.
#include "os/paginas_os.h"

#include "core/relatorios.h"
#include "os/apoio_tela.h"
#include "os/relatorios_os.h"

namespace os {

namespace {

// Works from the services held in `ordem`, not from the stored c000053 rows, so the page shows the
// list as it stands in memory. The connection serves to look up technician names, once for each
// service that has a technician code.
platform::Dataset datasetServicos(db::Conexao& conexao, const Ordem& ordem, const QString& nome) {
    platform::Dataset d;
    d.nome = nome;
    d.definir({{QStringLiteral("CODSERVICO"), platform::TipoCampo::Texto, 6},
               {QStringLiteral("SERVICO"), platform::TipoCampo::Texto, 50},
               {QStringLiteral("COMPLEMENTO"), platform::TipoCampo::Texto, 50},
               {QStringLiteral("VALOR"), platform::TipoCampo::Numero, 0},
               {QStringLiteral("CODTECNICO"), platform::TipoCampo::Texto, 6},
               {QStringLiteral("TECNICO"), platform::TipoCampo::Texto, 80},
               {QStringLiteral("DATA"), platform::TipoCampo::DataHora, 0},
               {QStringLiteral("CODOS"), platform::TipoCampo::Texto, 6},
               {QStringLiteral("CODCLIENTE"), platform::TipoCampo::Texto, 6}});
    const OrdemServico& o = ordem.ordem;
    for (const ServicoOS& s : ordem.servicos) {
        const int r = d.novaLinha();
        d.gravar(r, QStringLiteral("CODSERVICO"), s.CODSERVICO);
        d.gravar(r, QStringLiteral("SERVICO"), s.SERVICO);
        d.gravar(r, QStringLiteral("COMPLEMENTO"), s.COMPLEMENTO);
        d.gravar(r, QStringLiteral("VALOR"), s.VALOR.toDouble());
        d.gravar(r, QStringLiteral("CODTECNICO"), s.CODTECNICO);
        // A service without a technician, or whose code finds nobody, still prints; its TECNICO is
        // just left unwritten.
        if (!s.CODTECNICO.isEmpty())
            if (const std::optional<Nomeado> t = tecnico(conexao, s.CODTECNICO))
                d.gravar(r, QStringLiteral("TECNICO"), t->nome);
        // as the save stores the service rows
        if (o.DATA.isValid())
            d.gravar(r, QStringLiteral("DATA"), o.DATA);
        // ServicoOS has no order or client code of its own, so every row takes both from the
        // order.
        d.gravar(r, QStringLiteral("CODOS"), o.CODIGO);
        d.gravar(r, QStringLiteral("CODCLIENTE"), o.CODCLIENTE);
    }
    return d;
}

// Receivables are found through CODVENDA, which for a service order holds the order's code with an
// "s" behind it. `soAbertas` narrows them to SITUACAO 1.
platform::Dataset datasetReceber(db::Conexao& conexao, const QString& codigo, bool soAbertas) {
    db::Consulta q(conexao, QStringLiteral("select CODIGO, CODVENDEDOR, CODCAIXA, CODCLIENTE, DATA_EMISSAO, "
                                           "DATA_VENCIMENTO, DATA_PAGAMENTO, VALOR_ORIGINAL, VALOR_PAGO, VALOR_JUROS, "
                                           "VALOR_ATUAL, VALOR_DESCONTO, DOCUMENTO, TIPO, SITUACAO, FILTRO, CODVENDA, "
                                           "NOSSONUMERO, CODREGIAO from c000049 where CODVENDA = :v") +
                                (soAbertas ? QStringLiteral(" and SITUACAO = 1") : QString()) +
                                QStringLiteral(" order by CODIGO"));
    // Order "000123" is looked up as "000123s"; without the suffix the order's receivables would
    // not match.
    q.param(QStringLiteral("v"), codigo + QLatin1Char('s'));
    return core::datasetDeConsulta(QStringLiteral("fsos_receber"), q);
}

// A movement whose product row is gone still prints, without a name.
platform::Dataset datasetProdutos(db::Conexao& conexao, const QString& codigo) {
    // CODNOTA is matched together with MOVIMENTO = 9, the kind of an order's stock movements, so a
    // movement of another kind with the same CODNOTA stays out.
    db::Consulta q(conexao, QStringLiteral("select m.CODNOTA, m.CODPRODUTO, m.UNITARIO, m.TOTAL, m.UNIDADE, m.SERIAL, "
                                           "m.QTDE, p.PRODUTO from c000032 m left join c000025 p on p.CODIGO = "
                                           "m.CODPRODUTO where m.CODNOTA = :c and m.MOVIMENTO = 9 order by m.CODIGO"));
    q.param(QStringLiteral("c"), codigo);
    return core::datasetDeConsulta(QStringLiteral("fsos_produto"), q);
}

}  // namespace

QString modeloPaginaOS(ModeloOS modelo, int ramo) {
    // This test has to come first: the choices below treat every line other than 1 as the vehicle
    // line, so an unsupported line would otherwise get a vehicle template.
    if (!modeloPaginaImprime(modelo, ramo))
        return {};
    if (modelo == ModeloOS::A4_05)
        return ramo == 1 ? QStringLiteral("rel\\f000066.fr3") : QStringLiteral("rel\\f000068.fr3");
    return ramo == 1 ? QStringLiteral("rel\\f000065.fr3") : QStringLiteral("rel\\f000067.fr3");
}

// The order's row, receivables and products are read from the database by the order's code, while
// the services come from `ordem` itself. Edits not yet saved therefore show in the services and
// not in the other datasets.
platform::Dados dadosPaginaOS(db::Conexao& conexao, db::Conexao* ConexaoLocal, const Ordem& ordem, ModeloOS modelo,
                              const FormatoPaginaOS& formato) {
    const QString& codigo = ordem.ordem.CODIGO;
    platform::Dados d;
    d.definir(datasetOrdemOS(conexao, codigo));
    d.definir(datasetServicos(conexao, ordem, QStringLiteral("fsos_servico")));
    // The same rows again under a second name, because a dataset is defined here by its name and
    // the templates may refer to either one.
    d.definir(datasetServicos(conexao, ordem, QStringLiteral("fsos_servico_AUTO")));
    d.definir(datasetReceber(conexao, codigo, modelo == ModeloOS::Laser06));
    d.definir(datasetProdutos(conexao, codigo));
    d.definir(core::datasetEmitente(conexao));
    d.definir(core::datasetRelatorio(ConexaoLocal ? core::lerLinhaRelatorio(*ConexaoLocal) : core::LinhaRelatorio()));
    core::definirMascaras(d, formato.mascaraValor, formato.mascaraQtde);
    return d;
}

std::optional<platform::Documento> montarPaginaOS(db::Conexao& conexao, db::Conexao* ConexaoLocal, const Ordem& ordem,
                                                  ModeloOS modelo, int ramo, const FormatoPaginaOS& formato) {
    const QString nome = modeloPaginaOS(modelo, ramo);
    // An empty name means the model prints nothing in this line; leaving here avoids opening a
    // template or running any query.
    if (nome.isEmpty())
        return std::nullopt;
    const platform::Modelo m = platform::abrirModelo(nome, platform::SemModelo::RelatorioVazio);
    return platform::montar(m, dadosPaginaOS(conexao, ConexaoLocal, ordem, modelo, formato));
}

}  // namespace os
