// The checkout terminals' load files (fixed-width text dropped into each
// terminal's exchange folder) and the same changes written straight into the
// terminal databases.
#pragma once

#include "moeda/moeda.h"
#include "produtos_troca/terminais.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Conexao;
}

namespace produtos_troca {

// The columns of c000025 a product record carries.
struct ProdutoCarga {
    QString CODIGO, PRODUTO, UNIDADE, CST, CODBARRA;
    core::Moeda PRECOVENDA, PRECO_PROMOCAO;
    double ALIQUOTA = 0;
    QDate DATA_PROMOCAO, FIM_PROMOCAO;
};

struct ClienteCarga {
    QString CODIGO, NOME, SITUACAO, CPF, RG, ENDERECO, BAIRRO, CIDADE, UF, CODCONVENIO;
    core::Moeda LIMITE, emAberto;  // emAberto: c000049.VALOR_ATUAL of the open instalments
};

struct OperadorCarga {
    QString CODIGO, USUARIO, SENHA, NIVEL, CODVENDEDOR;  // SENHA as c000003 stores it (scrambled)
};

// The records, without their CR LF, as the text the file holds (Windows-1252
// once written). `preco` is the price the record carries.
QString registroProduto(int movimento, const ProdutoCarga& p, const core::Moeda& preco);
QString registroExclusaoProduto(int movimento, const QString& codigo);
QString registroCliente(int movimento, const ClienteCarga& c);
QString registroOperador(const OperadorCarga& o);

// "CG", year, month, day, "_", hour, minute, second, each without leading zeros.
QString carimboCarga(const QDateTime& momento);

// The list's `situacao`: 0 marked and its folder can be written, 1 marked but
// the folder cannot, 2 not marked.
int situacaoTerminal(const Terminal& t);

struct OpcoesCarga {
    QDateTime momento = QDateTime::currentDateTime();  // the run's stamp, moved on while a name is taken
    bool apagarMovimentacao = false;  // "Após Processar Apagar Movimentação"
    QString pastaPrograma;            // where "Carga Geral" builds its file
    std::function<void(const QString& host)> aoAtualizar;  // told as each terminal starts
};

struct ResultadoCarga {
    QString carimbo;            // the stamp the run used
    QStringList atendidos;      // host names served
    QStringList falhas;         // one line per terminal or record that failed
    int registros = 0;          // records written (file route) or rows sent (direct route)
    bool semTerminais = false;  // "Não existe nenhum computador cadastrado!"
};

// "Processar" by files: one file per terminal with pending rows, written under
// ".001" and renamed to ".cga" when complete; with apagarMovimentacao, only
// the rows read into that terminal's file are marked sent to it.
ResultadoCarga processarArquivos(db::Conexao& principal, const OpcoesCarga& opcoes, const Progresso& progresso = {});

// "Processar" straight into each terminal's database at `caminhoBanco` on its
// HOSTNAME. A record that fails after its tries is counted and listed and
// stays pending for that terminal.
ResultadoCarga processarDireto(db::Conexao& principal, const AcessoTerminal& acesso, const QString& caminhoBanco,
                               const OpcoesCarga& opcoes, const Progresso& progresso = {});

// "Carga Geral": every product (at the price in force), client and operator
// in one file copied to every terminal with `situacao` 0; with
// apagarMovimentacao, the rows queued before the run are marked taken by each
// terminal served, and those every marked terminal has taken are deleted.
ResultadoCarga cargaGeral(db::Conexao& principal, const OpcoesCarga& opcoes, const Progresso& progresso = {});

// "Limpar Movimentação": the whole queue, in a transaction of its own.
void limparMovimentacao(db::Conexao& principal);

// The terminals' database file for the direct route, as their server knows
// it: a setting of this workstation ("PDV/BancoTerminal"), by default the
// path the terminals have always used. `arquivo` overrides the settings
// file's place (tests).
QString caminhoBancoTerminal(const QString& arquivo = {});

}  // namespace produtos_troca
