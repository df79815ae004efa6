// A test database with two clients, the interest settings, an open general
// desk and helpers that write instalments and receipts straight into the tables.
#pragma once

#include "financeiro/contas_receber.h"
#include "support/banco_teste.h"

#include <gtest/gtest.h>

namespace teste {

class BaseReceber : public ::testing::Test {
protected:
    BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao econexao2{db::Modo::AutoCommit};
    const QDate hoje{2026, 3, 10};

    void SetUp() override {
        conexao.abrir(banco.parametros());
        econexao2.abrir(banco.parametros());
        sql(QStringLiteral("update c000001 set CONTASRECEBER_TAXAJUROS = 0.33, CONTASRECEBER_MULTA = 2, "
                           "CONTASRECEBER_CARENCIA = 10, PLANO_RECEBTO_CREDIARIO = '000030'"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, ENDERECO, BAIRRO, CIDADE, UF, CPF, LIMITE, SITUACAO) "
                           "values ('000001', 'JOÃO DA SILVA', 'RUA A 10', 'CENTRO', 'MACEIO', 'AL', '123.456.789-09', "
                           "500, 1)"));
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO) values ('000002', 'MARIA SOUZA', 3)"));
        sql(QStringLiteral("update c000045 set DATA = '2026-03-10', SITUACAO = 1 where CODIGO = '000099'"));
    }
    void sql(const QString& texto) { db::Consulta(econexao2, texto).executar(); }
    // what another workstation sees: only committed rows
    QVariant valor(const QString& texto) {
        db::Conexao outra{db::Modo::Explicito};
        outra.abrir(banco.parametros());
        db::Consulta q(outra, texto);
        return q.proxima() ? q.valor(0) : QVariant();
    }
    qint64 contar(const QString& texto) { return valor(texto).toLongLong(); }

    void parcela(const QString& codigo, const QString& cliente, const QDate& vencimento, double atual,
                 int situacao = 1, double pago = 0, const QString& extra = {}) {
        sql(QStringLiteral("insert into c000049 (CODIGO, CODVENDA, CODCLIENTE, DATA_EMISSAO, DATA_VENCIMENTO, "
                           "VALOR_ORIGINAL, VALOR_PAGO, VALOR_ATUAL, DOCUMENTO, TIPO, SITUACAO, FILTRO) values "
                           "('%1', '%2', '%3', '2026-01-05', '%4', %5, %6, %7, 'DOC %1', 'CARTEIRA', %8, 0)")
                .arg(codigo, codigo.left(6), cliente, vencimento.toString(Qt::ISODate))
                .arg(atual + pago)
                .arg(pago)
                .arg(atual)
                .arg(situacao));
        if (!extra.isEmpty())
            sql(QStringLiteral("update c000049 set %1 where CODIGO = '%2'").arg(extra, codigo));
    }
    // columns: DATA, VALOR_PARCELA, VALOR_JUROS, VALOR_DESCONTO, VALOR_PAGO, DINHEIRO, CARTAO, TROCO, CAIXA_BANCO
    void recibo(const QString& conta, const QString& cliente, const QString& data, double parcela, double juros,
                double desconto, double pago, double dinheiro, double cartao, double troco, int caixaBanco = 1) {
        sql(QStringLiteral("insert into c000050 (CODCONTA, DATA, VALOR_PARCELA, VALOR_JUROS, VALOR_DESCONTO, "
                           "VALOR_PAGO, DINHEIRO, CHEQUEAV, CHEQUEAP, CARTAO, BOLETO, TROCO, CREDITO, CODCLIENTE, "
                           "CAIXA_BANCO) values ('%1', '%2', %3, %4, %5, %6, %7, 0, 0, %8, 0, %9, 0, '%10', %11)")
                .arg(conta, data)
                .arg(parcela)
                .arg(juros)
                .arg(desconto)
                .arg(pago)
                .arg(dinheiro)
                .arg(cartao)
                .arg(troco)
                .arg(cliente)
                .arg(caixaBanco));
    }

    financeiro::Filtro filtro(const QString& cliente = {}) {
        financeiro::Filtro f;
        f.cliente = cliente;
        f.hoje = hoje;
        return f;
    }
    std::vector<financeiro::ParcelaDaLista> listar(const financeiro::Filtro& f, financeiro::TotaisLista* totais = nullptr) {
        financeiro::ListaParcelas l(conexao, f, financeiro::lerConfiguracaoJuros(conexao));
        l.completar();
        if (totais)
            *totais = l.totais();
        return l.linhas();
    }
    financeiro::ParcelaDaLista linha(const QString& codigo) {
        auto f = filtro();
        f.situacao = financeiro::Situacao::Todas;
        for (const auto& l : listar(f))
            if (l.CODIGO == codigo)
                return l;
        ADD_FAILURE() << "sem a parcela " << codigo.toStdString();
        return {};
    }
    financeiro::Conexoes conexoes() { return {conexao, econexao2, econexao2}; }
};

inline core::Moeda reais(double v) { return core::Moeda::deDouble(v); }

}  // namespace teste
