#include "produtos/preco.h"

#include "core/postagem.h"

#include <QStringList>
#include <cmath>

namespace produtos {

const ColunaCalculo kColunasCalculo[] = {
    {"VALOR_ULTIMA_COMPRA", &CalculoPreco::valorUltimaCompra},
    {"ICMS_ENTRADA_P", &CalculoPreco::icmsEntradaP},
    {"ICMS_ENTRADA", &CalculoPreco::icmsEntrada},
    {"DESCONTO", &CalculoPreco::desconto},
    {"FRETE", &CalculoPreco::frete},
    {"IPI_P", &CalculoPreco::ipiP},
    {"IPI", &CalculoPreco::ipi},
    {"SEGURO", &CalculoPreco::seguro},
    {"OUTRAS_DESPESAS", &CalculoPreco::outrasDespesas},
    {"CUSTO_COMPRA", &CalculoPreco::custoCompra},
    {"NOVO_PRECO_CUSTO", &CalculoPreco::novoPrecoCusto},
    {"ICMS_SAIDA_P", &CalculoPreco::icmsSaidaP},
    {"ICMS_SAIDA", &CalculoPreco::icmsSaida},
    {"PIS_P", &CalculoPreco::pisP},
    {"PIS", &CalculoPreco::pis},
    {"COFINS_P", &CalculoPreco::cofinsP},
    {"COFINS", &CalculoPreco::cofins},
    {"CONTRIBUICAO_SOCIAL_P", &CalculoPreco::contribuicaoSocialP},
    {"CONTRIBUICAO_SOCIAL", &CalculoPreco::contribuicaoSocial},
    {"CUSTO_OPERACIONAL_P", &CalculoPreco::custoOperacionalP},
    {"CUSTO_OPERACIONAL", &CalculoPreco::custoOperacional},
    {"COMISSAO_P", &CalculoPreco::comissaoP},
    {"COMISSAO", &CalculoPreco::comissao},
    {"TOTAL_CUSTO_P", &CalculoPreco::totalCustoP},
    {"TOTAL_CUSTO", &CalculoPreco::totalCusto},
    {"LUCRO_P", &CalculoPreco::lucroP},
    {"LUCRO", &CalculoPreco::lucro},
    {"PRECO_VENDA", &CalculoPreco::precoVenda},
    {"NOVO_PRECO_VENDA", &CalculoPreco::novoPrecoVenda},
};

const ColunaCalculo kColunasPlanilha[] = {
    {"VALOR_ULTIMA_COMPRA", &CalculoPreco::valorUltimaCompra},
    {"FRETE_IPI_OUTRAS", &CalculoPreco::freteIpiOutras},
    {"CUSTO_COMPRA", &CalculoPreco::custoCompra},
    {"ICMS_ENTRADA_P", &CalculoPreco::icmsEntradaP},
    {"ICMS_ENTRADA", &CalculoPreco::icmsEntrada},
    {"ICMS_SAIDA_P", &CalculoPreco::icmsSaidaP},
    {"ICMS_SAIDA", &CalculoPreco::icmsSaida},
    {"CUSTO_OPERACIONAL_P", &CalculoPreco::custoOperacionalP},
    {"CUSTO_OPERACIONAL", &CalculoPreco::custoOperacional},
    {"OUTROS_IMPOSTOS_P", &CalculoPreco::outrosImpostosP},
    {"OUTROS_IMPOSTOS", &CalculoPreco::outrosImpostos},
    {"COMISSAO_P", &CalculoPreco::comissaoP},
    {"COMISSAO", &CalculoPreco::comissao},
    {"LUCRO_P", &CalculoPreco::lucroP},
    {"LUCRO", &CalculoPreco::lucro},
    {"TOTAL_CUSTO_P", &CalculoPreco::totalCustoP},
    {"TOTAL_CUSTO", &CalculoPreco::totalCusto},
    {"PRECO_VENDA", &CalculoPreco::precoVenda},
};
const int kTotalColunasPlanilha = static_cast<int>(std::size(kColunasPlanilha));

double restoDoPreco(double percentual) {
    const double resto = 100 - percentual;
    if (!(resto > 0))
        throw core::Erro(QString::fromUtf8(kDivisorSemPreco));
    return resto / 100;
}
const int kTotalColunasCalculo = static_cast<int>(std::size(kColunasCalculo));

const char* const kDivisorSemPreco =
    "O Lucro Desejado somado aos Custos chega a 100% ou mais do preço de venda! O preço não foi alterado.";
const char* const kProdutoForaDeEdicao = "Produto Não Esta em Edição, Verifique! Impossível alterar preços!";
const char* const kSemRemarcacaoHoje = "Não Há Alteração de Preços para Hoje, verifique!";

namespace {

double somaPercentuaisVenda(const CalculoPreco& c) {
    return c.icmsSaidaP + c.pisP + c.cofinsP + c.contribuicaoSocialP + c.custoOperacionalP + c.comissaoP;
}

// A value from its percentage of the purchase invoice's value.
double sobreNota(const CalculoPreco& c, double percentual) { return percentual * c.valorUltimaCompra / 100; }

}  // namespace

void regraCustoMaisDespesas(CalculoPreco& c) {
    c.custoCompra = c.valorUltimaCompra + c.frete + c.seguro + c.outrasDespesas + c.ipi - (c.desconto + c.icmsEntrada);
    c.novoPrecoCusto = c.custoCompra;
    c.totalCustoP = somaPercentuaisVenda(c);
    c.totalCusto = c.icmsSaida + c.pis + c.cofins + c.contribuicaoSocial + c.custoOperacional + c.comissao;
    c.precoVenda = c.custoCompra + c.lucro + c.totalCusto;
    c.novoPrecoVenda = c.precoVenda;
}

void regraDivisor(CalculoPreco& c) {
    const double totalP = somaPercentuaisVenda(c);
    const double resto = restoDoPreco(c.lucroP + totalP);
    c.totalCustoP = totalP;
    c.precoVenda = c.novoPrecoCusto / resto;
    c.novoPrecoVenda = c.precoVenda;
    const double pv = c.precoVenda;
    c.icmsSaida = c.icmsSaidaP * pv / 100;
    c.pis = c.pisP * pv / 100;
    c.cofins = c.cofinsP * pv / 100;
    c.contribuicaoSocial = c.contribuicaoSocialP * pv / 100;
    c.custoOperacional = c.custoOperacionalP * pv / 100;
    c.comissao = c.comissaoP * pv / 100;
    c.totalCusto = c.totalCustoP * pv / 100;
    c.lucro = c.lucroP * pv / 100;
}

void regraMargem(CalculoPreco& c) {
    const double preco = c.novoPrecoVenda;
    const double razao = preco > 0 ? c.custoCompra / preco : 0;
    c.lucroP = 100 - (c.totalCustoP + razao * 100);
    // The profit value follows the typed price, else the cost-plus rule below
    // would give back the price of the old profit instead of the one typed.
    if (preco > 0)
        c.lucro = preco - (c.custoCompra + c.totalCusto);
    regraCustoMaisDespesas(c);
}

namespace {

double totalPlanilhaP(const CalculoPreco& c) {
    return c.icmsSaidaP + c.custoOperacionalP + c.outrosImpostosP + c.comissaoP + c.lucroP - c.icmsEntradaP;
}

double totalPlanilha(const CalculoPreco& c) {
    return c.icmsSaida + c.custoOperacional + c.outrosImpostos + c.comissao + c.lucro - c.icmsEntrada;
}

}  // namespace

void planilhaSairCompra(CalculoPreco& c) {
    CalculoPreco n = c;
    n.custoCompra = n.valorUltimaCompra + n.freteIpiOutras;
    n.totalCusto = totalPlanilha(n);
    n.totalCustoP = totalPlanilhaP(n);
    if (n.totalCustoP != 0)
        n.precoVenda = n.custoCompra / restoDoPreco(n.totalCustoP);
    c = n;
}

void planilhaSairPercentual(CalculoPreco& c) {
    CalculoPreco n = c;
    n.totalCustoP = totalPlanilhaP(n);
    if (n.totalCustoP != 0)
        n.precoVenda = n.custoCompra / restoDoPreco(n.totalCustoP);
    if (n.icmsEntradaP != 0)
        n.icmsEntrada = n.icmsEntradaP * n.custoCompra / 100;
    const auto sobreVenda = [&](double p, double& valor) {
        if (p != 0)
            valor = p * n.precoVenda / 100;
    };
    sobreVenda(n.icmsSaidaP, n.icmsSaida);
    sobreVenda(n.custoOperacionalP, n.custoOperacional);
    sobreVenda(n.outrosImpostosP, n.outrosImpostos);
    sobreVenda(n.comissaoP, n.comissao);
    sobreVenda(n.lucroP, n.lucro);
    n.totalCusto = totalPlanilha(n);
    c = n;
}

CalculoPreco novaPlanilhaPreco(const Produto& p, const QString& codigo) {
    CalculoPreco c;
    c.codigo = codigo;
    c.codproduto = p.value(QStringLiteral("CODIGO")).toString();
    c.valorUltimaCompra = p.value(QStringLiteral("PRECOCUSTO")).toDouble();
    c.custoCompra = c.valorUltimaCompra;
    return c;
}

bool campoPoeEmEdicao(CampoPreco campo) {
    switch (campo) {
    case CampoPreco::ValorNota:
    case CampoPreco::IcmsValor:
    case CampoPreco::Desconto:
    case CampoPreco::Frete:
    case CampoPreco::Seguro:
    case CampoPreco::OutrasDespesas:
    case CampoPreco::TotalCustos:
    case CampoPreco::IpiValor:
        return true;
    default:
        return false;
    }
}

bool sairCampoPreco(CalculoPreco& c, CampoPreco campo, double lembrado) {
    switch (campo) {
    case CampoPreco::ValorNota:
    case CampoPreco::IcmsValor:
    case CampoPreco::Desconto:
    case CampoPreco::Frete:
    case CampoPreco::Seguro:
    case CampoPreco::OutrasDespesas:
    case CampoPreco::TotalCustos:
        c.icmsEntrada = sobreNota(c, c.icmsEntradaP);
        c.ipi = sobreNota(c, c.ipiP);
        regraCustoMaisDespesas(c);
        return true;
    case CampoPreco::IpiValor:
        // without an invoice value there is no percentage of it: the
        // percentages stay as they are rather than becoming infinite
        if (c.valorUltimaCompra != 0) {
            c.icmsEntradaP = c.icmsEntrada / c.valorUltimaCompra * 100;
            c.ipiP = c.ipi / c.valorUltimaCompra * 100;
        }
        regraCustoMaisDespesas(c);
        return true;
    case CampoPreco::IcmsPercentual:
        c.icmsEntrada = sobreNota(c, c.icmsEntradaP);
        regraCustoMaisDespesas(c);
        return true;
    case CampoPreco::IpiPercentual:
        c.ipi = sobreNota(c, c.ipiP);
        if (c.novoPrecoVenda != lembrado)
            regraCustoMaisDespesas(c);
        return true;
    case CampoPreco::LucroPercentual:
        c.lucro = sobreNota(c, c.lucroP);
        regraCustoMaisDespesas(c);
        return true;
    case CampoPreco::ComissaoPercentual:
        c.comissao = sobreNota(c, c.comissaoP);
        regraCustoMaisDespesas(c);
        return true;
    case CampoPreco::IcmsSaidaPercentual:
        c.icmsSaida = sobreNota(c, c.icmsSaidaP);
        return true;
    case CampoPreco::PisPercentual:
        c.pis = sobreNota(c, c.pisP);
        return true;
    case CampoPreco::CofinsPercentual:
        c.cofins = sobreNota(c, c.cofinsP);
        return true;
    case CampoPreco::ContribuicaoPercentual:
        c.contribuicaoSocial = sobreNota(c, c.contribuicaoSocialP);
        return true;
    case CampoPreco::CustoOperacionalPercentual:
        c.custoOperacional = sobreNota(c, c.custoOperacionalP);
        return true;
    case CampoPreco::NovoPrecoVenda:
        if (c.novoPrecoVenda == lembrado || !(c.novoPrecoVenda > 0))
            return false;
        regraMargem(c);
        return true;
    }
    return false;
}

void aplicarCustoDoProduto(CalculoPreco& c, double precocusto) {
    CalculoPreco novo = c;
    novo.novoPrecoCusto = precocusto;
    regraDivisor(novo);
    c = novo;
}

void aplicarVendaDoProduto(CalculoPreco& c, double precovenda) {
    if (!(precovenda > 0))
        return;
    c.novoPrecoVenda = precovenda;
    regraMargem(c);
}

std::optional<qint64> percentualLucro(double precovenda, double precocusto) {
    if (precocusto == 0)
        return std::nullopt;
    const double p = std::trunc(precovenda * 100 / precocusto - 100);
    if (!std::isfinite(p) || std::fabs(p) > 9e15)
        return std::nullopt;
    return static_cast<qint64>(p);
}

std::optional<CalculoPreco> lerCalculoPreco(db::Conexao& conexao, const QString& codproduto) {
    QStringList colunas{QStringLiteral("CODIGO"), QStringLiteral("CODPRODUTO"), QStringLiteral("DATA_ALTERACAO"),
                        QStringLiteral("PRECO_AUTOMATICO"), QStringLiteral("ALTERA_AUTOMATICO")};
    for (const ColunaCalculo& k : kColunasCalculo)
        colunas << QString::fromLatin1(k.coluna);
    for (const ColunaCalculo& k : kColunasPlanilha)
        if (!colunas.contains(QString::fromLatin1(k.coluna)))
            colunas << QString::fromLatin1(k.coluna);
    db::Consulta q(conexao, QStringLiteral("select first 1 %1 from c000026 where CODPRODUTO = :P order by CODIGO")
                                .arg(colunas.join(QStringLiteral(", "))));
    q.param(QStringLiteral("P"), codproduto);
    if (!q.proxima())
        return std::nullopt;
    CalculoPreco c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
    c.dataAlteracao = q.dataHora(QStringLiteral("DATA_ALTERACAO"));
    c.precoAutomatico = static_cast<int>(q.inteiro(QStringLiteral("PRECO_AUTOMATICO")));
    c.alteraAutomatico = static_cast<int>(q.inteiro(QStringLiteral("ALTERA_AUTOMATICO")));
    for (const ColunaCalculo& k : kColunasCalculo)
        c.*k.valor = q.real(QString::fromLatin1(k.coluna));  // an empty figure reads as 0
    for (const ColunaCalculo& k : kColunasPlanilha)
        c.*k.valor = q.real(QString::fromLatin1(k.coluna));
    return c;
}

CalculoPreco novoCalculoPreco(const Produto& p, const QString& codigo, const QDateTime& agora) {
    CalculoPreco c;
    c.codigo = codigo;
    c.codproduto = p.value(QStringLiteral("CODIGO")).toString();
    c.valorUltimaCompra = p.value(QStringLiteral("PRECOCUSTO")).toDouble();
    c.custoCompra = c.valorUltimaCompra;
    c.precoVenda = p.value(QStringLiteral("PRECOVENDA")).toDouble();
    c.dataAlteracao = agora;
    c.precoAutomatico = 1;
    c.alteraAutomatico = 2;
    return c;
}

void escreverCalculoPreco(db::Conexao& conexao, const CalculoPreco& c, bool novo, bool planilha) {
    QStringList colunas;
    if (!planilha)
        colunas << QStringLiteral("DATA_ALTERACAO") << QStringLiteral("PRECO_AUTOMATICO")
                << QStringLiteral("ALTERA_AUTOMATICO");
    const ColunaCalculo* inicio = planilha ? kColunasPlanilha : kColunasCalculo;
    const ColunaCalculo* fim = inicio + (planilha ? kTotalColunasPlanilha : kTotalColunasCalculo);
    for (const ColunaCalculo* k = inicio; k != fim; ++k)
        colunas << QString::fromLatin1(k->coluna);
    QString sql;
    if (novo) {
        colunas << QStringLiteral("CODPRODUTO");
        QStringList params;
        for (const QString& col : std::as_const(colunas))
            params << QLatin1Char(':') + col;
        sql = QStringLiteral("insert into c000026 (CODIGO, %1) values (:CODIGO, %2)")
                  .arg(colunas.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
    } else {
        QStringList pares;
        for (const QString& col : std::as_const(colunas))
            pares << col + QStringLiteral(" = :") + col;
        sql = QStringLiteral("update c000026 set %1 where CODIGO = :CODIGO").arg(pares.join(QStringLiteral(", ")));
    }
    db::Consulta q(conexao, sql);
    q.param(QStringLiteral("CODIGO"), c.codigo);
    if (novo)
        q.param(QStringLiteral("CODPRODUTO"), c.codproduto);
    if (!planilha) {
        q.param(QStringLiteral("DATA_ALTERACAO"), c.dataAlteracao.isValid() ? QVariant(c.dataAlteracao) : QVariant());
        q.param(QStringLiteral("PRECO_AUTOMATICO"), c.precoAutomatico);
        q.param(QStringLiteral("ALTERA_AUTOMATICO"), c.alteraAutomatico);
    }
    for (const ColunaCalculo* k = inicio; k != fim; ++k)
        q.param(QString::fromLatin1(k->coluna), c.*(k->valor));
    if (q.executar() == 0)
        throw core::Erro(QStringLiteral("O cálculo de preço deste produto foi excluído em outro terminal."));
}

PrecosAplicados precosParaProduto(const CalculoPreco& c, double custoLembrado) {
    PrecosAplicados r;
    r.precovenda = c.novoPrecoVenda;
    if (c.novoPrecoCusto != custoLembrado)
        r.precocusto = c.valorUltimaCompra;
    return r;
}

int atualizarPrecosRemarcados(db::Conexao& conexao, const QDate& hoje, const std::function<void(int, int)>& progresso) {
    struct Linha {
        QString codigo, codproduto;
        double novoPreco;
        QDateTime data;
    };
    QList<Linha> linhas;
    {
        // A row without a proposed price would leave its product with none:
        // such rows are not re-marked.
        db::Consulta q(conexao, QStringLiteral("select CODIGO, CODPRODUTO, NOVO_PRECO_VENDA, DATA_ALTERACAO from c000026 "
                                               "where DATA_ALTERACAO >= :D and DATA_ALTERACAO < :D1 and "
                                               "NOVO_PRECO_VENDA > 0 order by CODPRODUTO, CODIGO"));
        q.param(QStringLiteral("D"), QDateTime(hoje, QTime(0, 0)));
        q.param(QStringLiteral("D1"), QDateTime(hoje.addDays(1), QTime(0, 0)));
        while (q.proxima())
            linhas.append({q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("CODPRODUTO")),
                           q.real(QStringLiteral("NOVO_PRECO_VENDA")), q.dataHora(QStringLiteral("DATA_ALTERACAO"))});
    }
    if (linhas.isEmpty())
        return 0;
    core::postar(conexao, [&] {
        int feitas = 0;
        for (const Linha& l : std::as_const(linhas)) {
            db::Consulta p(conexao, QStringLiteral("update c000025 set PRECOCUSTO_ANTERIOR = PRECOCUSTO, "
                                                   "PRECOVENDA_ANTERIOR = PRECOVENDA, PRECOVENDA = :V, "
                                                   "DATA_REMARCACAO_VENDA = :D where CODIGO = :C"));
            p.param(QStringLiteral("V"), l.novoPreco).param(QStringLiteral("D"), l.data).param(QStringLiteral("C"), l.codproduto);
            if (p.executar() > 0) {
                db::Consulta c(conexao, QStringLiteral("update c000026 set PRECO_VENDA = NOVO_PRECO_VENDA where CODIGO = :C"));
                c.param(QStringLiteral("C"), l.codigo).executar();
            }
            if (progresso)
                progresso(++feitas, static_cast<int>(linhas.size()));
        }
    });
    return static_cast<int>(linhas.size());
}

}  // namespace produtos
