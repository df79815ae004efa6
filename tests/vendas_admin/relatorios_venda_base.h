// What the sales reports' tests share: a database each test file seeds with
// its own sales, the main and report connections, a scratch folder, a request
// over the fixtures' two days with every choice "TODOS", a report read back
// from its PDF, a text's parts looked for in order, and a dataset's column read as text.
#pragma once

#include "core/formatos.h"
#include "db/conexao.h"
#include "platform/caminhos.h"
#include "platform/relatorio.h"
#include "support/banco_teste.h"
#include "support/texto_pdf.h"
#include "vendas_admin/relatorios_venda.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace teste {

inline vendas_admin::PedidoRelatorioVenda pedido(int relatorio = vendas_admin::kSintetica) {
    vendas_admin::PedidoRelatorioVenda p;
    p.relatorio = relatorio;
    p.inicio = QDate(2026, 3, 10);
    p.fim = QDate(2026, 3, 11);
    p.cliente = p.vendedor = p.produto = p.grupo = p.subgrupo = p.fornecedor = p.marca = p.cst = QStringLiteral("TODOS");
    return p;
}

class BaseRelatoriosVenda : public ::testing::Test {
protected:
    BancoTeste banco;
    db::Conexao conexao{db::Modo::Explicito};
    db::Conexao local{db::Modo::Explicito};
    QTemporaryDir pasta;

    virtual void semear(db::Conexao& c) = 0;

    void SetUp() override {
        core::adotarFormatosBrasileiros();
        conexao.abrir(banco.parametros());
        local.abrir(banco.parametros());
        platform::definirDiretorioAplicacao(qEnvironmentVariable("OMBRISA_FONTES"));
        db::Conexao c{db::Modo::AutoCommit};
        c.abrir(banco.parametros());
        semear(c);
    }

    QString textoPdf(const vendas_admin::PedidoRelatorioVenda& p) {
        const auto d = vendas_admin::datasetsRelatorioVenda(conexao, local, p);
        return teste::textoPdf(vendas_admin::montarRelatorioVenda(conexao, local, p, d), pasta);
    }
};

// A change of the request that a table of cases makes.
using Muda = std::function<void(vendas_admin::PedidoRelatorioVenda&)>;

// Each part found in the text after the one before it.
inline void esperarEmOrdem(const QString& texto, const QStringList& partes, const char* rotulo) {
    qsizetype de = 0;
    for (const QString& t : partes) {
        const qsizetype achou = texto.indexOf(t, de);
        EXPECT_GE(achou, 0) << rotulo << " " << t.toStdString() << "\n" << texto.toStdString();
        if (achou >= 0)
            de = achou + t.size();
    }
}

// One column of a dataset, row after row, joined by blanks.
inline QString coluna(const platform::Dataset& d, const char* campo) {
    QStringList r;
    for (int i = 0; i < int(d.linhas.size()); ++i)
        r << d.valor(i, QString::fromLatin1(campo)).toString();
    return r.join(QLatin1Char(' '));
}

}  // namespace teste
