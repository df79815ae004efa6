// Reads of the sale start and the client credit check.
#include "vendas/inicio.h"
#include "vendas/credito_cliente.h"

#include "core/codigos.h"

namespace vendas {

namespace {

const QString kRecusado = QStringLiteral("Desculpe! Seu acesso não foi autorizado!");

}  // namespace

// Passes two gates in order: the user must agree to go on, then `liberar` must grant the given
// level. A "no" to the question ends silently, since the user chose it, while a denied release
// shows the refusal. An empty `liberar` counts as denied.
bool perguntarELiberar(core::Dialogos& d, const QString& texto, int nivel, const Liberacao& liberar,
                       core::IconePergunta icone) {
    if (!d.pergunta(QStringLiteral("Atenção"), texto, true, icone))
        return false;
    if (liberar && liberar(QStringLiteral("Liberar venda"), nivel))
        return true;
    d.erro(QStringLiteral("Aviso"), kRecusado);
    return false;
}

// Gives one total per due day, earliest first, and verificarCreditoCliente relies on that order.
// Grouping by the cast date joins instalments of one day whatever their time. The amounts are cast
// before the sum, so the adding is done on values of four decimals.
std::vector<AbertoNoVencimento> abertoDoCliente(db::Conexao& conexao, const QString& codcliente) {
    std::vector<AbertoNoVencimento> r;
    db::Consulta q(conexao, QStringLiteral("select cast(DATA_VENCIMENTO as date) as VENCIMENTO, "
                                           "sum(cast(VALOR_ATUAL as numeric(18,4))) as VALOR from c000049 "
                                           "where CODCLIENTE = :cliente and SITUACAO = 1 "
                                           "group by 1 order by 1"));
    q.param(QStringLiteral("cliente"), codcliente);
    while (q.proxima())
        r.push_back({q.data(QStringLiteral("VENCIMENTO")), q.moeda(QStringLiteral("VALOR"))});
    return r;
}

// A code over six characters is answered as not found without a query; lerCliente and
// lerFornecedor do the same. A code that exists but is not a seller, or whose SITUACAO is not 1,
// is also not found.
std::optional<Vendedor> lerVendedor(db::Conexao& conexao, const QString& codigo) {
    if (codigo.size() > 6)
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME from c000008 where CODIGO = :codigo "
                                           "and F_VENDEDOR = 1 and SITUACAO = 1"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    return Vendedor{q.texto(QStringLiteral("CODIGO")), q.texto(QStringLiteral("NOME"))};
}

// Uses the same two conditions as lerVendedor, so true means there is at least one row that
// function can accept. Keep the two filters equal.
bool haVendedor(db::Conexao& conexao) {
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000008 where F_VENDEDOR = 1 and SITUACAO = 1"));
    return q.proxima();
}

// Does not filter on SITUACAO: a blocked or inactive client is returned as well, and
// verificarCreditoCliente decides from the field whether the sale may go on.
std::optional<Contraparte> lerCliente(db::Conexao& conexao, const QString& codigo) {
    if (codigo.size() > 6)
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, TELEFONE1, CELULAR, CPF, SITUACAO, "
                                           "OBS1, OBS2, OBS3, OBS4, LIMITE from c000007 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    Contraparte c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.nome = q.texto(QStringLiteral("NOME"));
    c.endereco = q.texto(QStringLiteral("ENDERECO"));
    c.bairro = q.texto(QStringLiteral("BAIRRO"));
    c.telefone1 = q.texto(QStringLiteral("TELEFONE1"));
    c.celular = q.texto(QStringLiteral("CELULAR"));
    c.cpf = q.texto(QStringLiteral("CPF"));
    c.situacao = static_cast<int>(q.inteiro(QStringLiteral("SITUACAO")));
    // Fills obs[0] to obs[3] from OBS1 to OBS4, hence the i + 1.
    for (int i = 0; i < 4; ++i)
        c.obs[i] = q.texto(QStringLiteral("OBS%1").arg(i + 1));
    c.limite = q.moeda(QStringLiteral("LIMITE"));
    return c;
}

// Puts a supplier into the client's record: CELULAR1 goes to celular and CNPJ to cpf, so
// linhaEndereco and linhaTelefone serve both. The query reads no situation, observations or limit,
// so those fields keep their defaults.
std::optional<Contraparte> lerFornecedor(db::Conexao& conexao, const QString& codigo) {
    if (codigo.size() > 6)
        return std::nullopt;
    db::Consulta q(conexao, QStringLiteral("select CODIGO, NOME, ENDERECO, BAIRRO, TELEFONE1, CELULAR1, CNPJ "
                                           "from c000009 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codigo);
    if (!q.proxima())
        return std::nullopt;
    Contraparte c;
    c.codigo = q.texto(QStringLiteral("CODIGO"));
    c.nome = q.texto(QStringLiteral("NOME"));
    c.endereco = q.texto(QStringLiteral("ENDERECO"));
    c.bairro = q.texto(QStringLiteral("BAIRRO"));
    c.telefone1 = q.texto(QStringLiteral("TELEFONE1"));
    c.celular = q.texto(QStringLiteral("CELULAR1"));
    c.cpf = q.texto(QStringLiteral("CNPJ"));
    return c;
}

// The walk-in code "999999" stands for no particular person, so this line and the telephone line
// stay empty for it.
QString linhaEndereco(const Contraparte& c) {
    if (c.codigo == QLatin1String("999999"))
        return {};
    return QStringLiteral("Endereços: ") + c.endereco + QLatin1Char(' ') + c.bairro;
}

QString linhaTelefone(const Contraparte& c) {
    if (c.codigo == QLatin1String("999999"))
        return {};
    return QStringLiteral("Fones: ") + c.telefone1 + QStringLiteral(" / ") + c.celular + QStringLiteral("  CPF/CNPJ: ") +
           c.cpf;
}

// "O MESMO", the client in person, is offered only when somebody else is registered; without such
// rows the list is empty. The query sets no order, so the names come as the database returns them.
QStringList listaRetirada(db::Conexao& conexao, const QString& codcliente) {
    db::Consulta q(conexao, QStringLiteral("select NOME, PARENTESCO from c000070 where CODCLIENTE = :cliente"));
    q.param(QStringLiteral("cliente"), codcliente);
    QStringList l;
    while (q.proxima())
        l << q.texto(QStringLiteral("NOME")) + QStringLiteral(" - ") + q.texto(QStringLiteral("PARENTESCO"));
    if (!l.isEmpty())
        l.prepend(QStringLiteral("O MESMO"));
    return l;
}

// Only the exact text "1" turns the overdue check on. When c000001 has no row, diasBloqueio keeps
// its default.
ConfigCredito lerConfigCredito(db::Conexao& conexao, const QString& verDeb) {
    ConfigCredito c;
    c.verDeb = verDeb == QLatin1String("1");
    db::Consulta q(conexao, QStringLiteral("select first 1 CONTASRECEBER_BLOQUEIO from c000001"));
    if (q.proxima())
        c.diasBloqueio = static_cast<int>(q.inteiro(QStringLiteral("CONTASRECEBER_BLOQUEIO")));
    return c;
}

// The open total and the available credit are worked out before any question, so a refused result
// carries them too. With a limit of 1000 and groups of 300 and 200, disponivel is 500; it may go
// below zero, and that alone refuses nothing here. `liberado` is set to true only at the end,
// after the overdue check and the situation have both let the client through.
ResultadoCredito verificarCreditoCliente(db::Conexao& conexao, const Contraparte& cliente, const ConfigCredito& config,
                                         const QDate& hoje, core::Dialogos& dialogos, const Liberacao& liberar) {
    ResultadoCredito r;
    const std::vector<AbertoNoVencimento> grupos = abertoDoCliente(conexao, cliente.codigo);
    for (const AbertoNoVencimento& g : grupos)
        r.aberto += g.valor;
    r.disponivel = cliente.limite - r.aberto;

    if (config.verDeb) {
        for (const AbertoNoVencimento& g : grupos) {
            // A group without a due date cannot be overdue, but its amount has already counted in
            // r.aberto.
            if (!g.vencimento.isValid())
                continue;
            // Positive when the due date has passed. With diasBloqueio at 5, groups due 12 and 3
            // days ago lead to one question, about the 12 days: the groups come earliest first, so
            // the first to pass this test is the longest overdue.
            const qint64 dias = g.vencimento.daysTo(hoje);
            if (dias < 0 || dias < config.diasBloqueio)
                continue;
            if (!perguntarELiberar(dialogos,
                                   QStringLiteral("Cliente com Prestação vencida a %1 Dias!, Deseja continuar?").arg(dias),
                                   3, liberar))
                return r;
            break;  // one release covers every overdue group
        }
    }

    // Runs even after an overdue release, so one client may need two. Situation 3 asks for level
    // 4, while 2 and 4 ask for level 3. Situation 5 has no release: it shows a notice and stops.
    // Other values pass without a question.
    switch (cliente.situacao) {
    case 2: {
        QString texto = QStringLiteral("Cliente com Crédito em Observação:\n");
        for (const QString& o : cliente.obs)
            texto += o + QLatin1Char('\n');
        texto += QStringLiteral("Deseja continuar?");
        if (!perguntarELiberar(dialogos, texto, 3, liberar))
            return r;
        break;
    }
    case 3:
        if (!perguntarELiberar(dialogos, QStringLiteral("Cliente com crédito Bloqueado!, Deseja continuar?"), 4, liberar))
            return r;
        break;
    case 4:
        if (!perguntarELiberar(dialogos, QStringLiteral("Cliente INATIVO!, Deseja continuar?"), 3, liberar))
            return r;
        break;
    case 5:
        dialogos.aviso(QStringLiteral("Aviso"), QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
        return r;
    default:
        break;
    }
    r.liberado = true;
    return r;
}

// A desk code with no row gives an invalid QDate, which the caller has to test before using it.
QDate dataCaixa(db::Conexao& conexao, const QString& codcaixa) {
    db::Consulta q(conexao, QStringLiteral("select DATA from c000045 where CODIGO = :codigo"));
    q.param(QStringLiteral("codigo"), codcaixa);
    return q.proxima() ? q.data(QStringLiteral("DATA")) : QDate();
}

// The key "000048" has the number of the sale table, c000048. The code is drawn on the connection
// passed as econexao2.
QString sortearCodigoVenda(db::Conexao& econexao2) {
    return core::codifica(econexao2, QStringLiteral("000048"));
}

}  // namespace vendas
