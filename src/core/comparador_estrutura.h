// Database structure update: the structure of a live database is read from
// its system tables, compared with a reference database, and the live one
// gains what it lacks. Only additive changes are made: new tables, columns,
// keys, indexes, generators and exceptions, wider text and integer columns, and
// procedures, triggers and views created or altered as the reference has
// them. Nothing is dropped or narrowed and no system table is touched. The
// changes run in one transaction after a gbak backup of the live database.
#pragma once

#include "db/conexao.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace core {

struct ColunaEstrutura {
    QString nome;
    QString tipo;         // "VARCHAR(40) CHARACTER SET UTF8", "NUMERIC(15,2)", "COMPUTED BY (...)"
    int tipoCampo = 0;    // RDB$FIELD_TYPE, for the widening rules
    int subTipo = 0;
    int tamanho = 0;      // characters for text, bytes otherwise
    int escala = 0;
    QString conjunto;     // character set of a text column
    bool naoNulo = false;
    QString padrao;       // "DEFAULT ..." as declared
};

struct IndiceEstrutura {
    QString nome, tabela;
    bool unico = false, descendente = false;
    QStringList colunas;
    QString expressao;    // COMPUTED BY source
};

struct RestricaoEstrutura {
    QString nome, tabela, tipo;  // "PRIMARY KEY", "UNIQUE", "FOREIGN KEY"
    QString indice;
    bool descendente = false;
    QStringList colunas;
    QString tabelaReferida;
    QStringList colunasReferidas;
    QString aoAtualizar, aoExcluir;
};

struct RotinaEstrutura {  // procedures, triggers and views
    QString nome;
    QString cabecalho;    // what precedes the body in the DDL
    QString corpo;
    int ordem = 0;        // creation order in its database
};

struct Estrutura {
    QMap<QString, QList<ColunaEstrutura>> tabelas;
    QMap<QString, QString> temporarias;  // global temporary tables: name, "DELETE" or "PRESERVE" rows on commit
    QMap<QString, IndiceEstrutura> indices;
    QList<RestricaoEstrutura> restricoes;
    QStringList geradores;
    QMap<QString, QString> excecoes;  // name, message
    QMap<QString, RotinaEstrutura> procedimentos, gatilhos, visoes;
};

Estrutura lerEstrutura(db::Conexao& conexao);

struct ComandoEstrutura {
    QString descricao;
    QString sql;
};

// The statements that give `vivo` what `referencia` has. `ignoradas`
// receives the differences left alone (drops, narrowings, other type changes).
QList<ComandoEstrutura> scriptDiferencas(const Estrutura& referencia, const Estrutura& vivo,
                                         QStringList* ignoradas = nullptr);

// "Atualizando banco... " + the whole percentage, truncated.
QString textoProgressoBanco(int valor, int maximo);

// The database pair of a program kind: "SERVER" the main database, "PDV" the
// point-of-sale database; any other kind gives empty paths.
struct ParBancos {
    QString vivo, referencia;  // Windows paths, mapped by the caller
};
ParBancos parBancos(const QString& tipo);

struct AvisosEstrutura {
    std::function<void(int valor, int maximo)> progresso;
    std::function<void(const QString&)> log;
};

struct ResultadoEstrutura {
    int comandos = 0;      // 0: identical structures, nothing done
    QString copia;         // the backup taken before the changes
    QStringList ignoradas;
};

// Connects to both databases (reference first), compares them and, when they
// differ, backs the live one up into `pastaCopia` and runs the statements in
// one transaction. Any failure rolls everything back and reaches the caller.
ResultadoEstrutura atualizarEstruturaBanco(const db::Parametros& vivo, const db::Parametros& referencia,
                                           const QString& pastaCopia, const AvisosEstrutura& avisos = {});

}  // namespace core
