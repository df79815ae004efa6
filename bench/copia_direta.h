// The raw reference of a posting benchmark: the rows one posting wrote, read
// back once in the engine's own message layout, written again for each new
// document straight through Firebird's interface (statements prepared once,
// the code draws each committed on a second attachment as the posting's are,
// the rows in one transaction). As the program's connection, the reference
// keeps a transaction standing between its writes and writes in it (so each
// side leaves the other's old record versions alike), and marks it so that
// the stock movements reach the balances at the commit, as the postings do.
#pragma once

#include "db/conexao.h"

#include "motor_direto.h"

#include <firebird/Interface.h>

#include <QDate>
#include <QString>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

using Relogio = std::chrono::steady_clock;

// The engine's interface, its errors thrown as text.
struct Motor {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st{master->getStatus()};
    Firebird::IProvider* provedor = master->getDispatcher();
    ~Motor();
    Firebird::IAttachment* anexar(const db::Parametros& p);
    // read committed, record versions, no wait: the posting's own transactions
    Firebird::ITransaction* iniciar(Firebird::IAttachment* a);
};

// One table's rows as the posting wrote them: the columns its insert names,
// each row in the engine's own message layout, ready to be written again.
struct Tabela {
    std::string nome, colunas;  // "*": every column of the table
    bool codigoSorteado = false;  // CODIGO comes from the table's counter
    std::string daVenda;          // the condition that finds the captured document's rows
    Tabela(const char* n, const char* c, bool sorteado, const char* condicao)
        : nome(n), colunas(c), codigoSorteado(sorteado), daVenda(condicao) {}
    Firebird::IMessageMetadata* meta = nullptr;
    Firebird::IStatement* inserir = nullptr;
    std::vector<std::vector<unsigned char>> linhas;
    unsigned codigo = 0;  // CODIGO's position in the rows
};

// A statement's parameters written in its own message layout (no conversion left to guess).
struct Mensagem {
    Motor& m;
    Firebird::IMessageMetadata* meta;
    std::vector<unsigned char> buf;
    Mensagem(Motor& motor, Firebird::IMessageMetadata* md);
    ~Mensagem();
    unsigned char* em(unsigned i);
    void inteiro(unsigned i, long long v);
    long long inteiro(unsigned i);
    void texto(unsigned i, const std::string& v);
    void dia(unsigned i, const QDate& d);
};

// The captured document's rows of `tabelas` (its code found in their text
// columns is replaced by each new document's), the drawn codes given anew.
struct Referencia {
    Motor& m;
    Firebird::IAttachment* a = nullptr;
    Firebird::IAttachment* sorteio = nullptr;
    std::vector<Tabela> tabelas;
    std::string lida;
    Firebird::IStatement* sortear = nullptr;
    Firebird::IStatement* marcarSaldo = nullptr;
    Firebird::ITransaction* corrente = nullptr;  // the standing transaction the next write goes in

    Referencia(Motor& motor, const db::Parametros& p, const QString& documento, std::vector<Tabela> tabelas);
    ~Referencia();
    Firebird::IStatement* preparar(const char* sql);
    long long sortearCodigos(const char* contador, int n);
    // Draws each table's counter once, writes the rows for `documento`, runs
    // `depois` in the same transaction (the document's other statements), commits.
    void escrever(const QString& documento, const std::function<void(Firebird::ITransaction*)>& depois);
};

// The rows a sale's posting writes (the pre-sale's too), in the order the
// reference writes them: cash book, receivables, the sale, the card rows when
// there are cards, the stock movements.
std::vector<Tabela> tabelasDaVenda(bool cartoes);

// Two pairs of warm-up, then `pares` pairs: `preparar` (not timed), then the
// program's side and the reference's, the order swapped every pair; each
// side's times in milliseconds, on the clock and in the processor time of the
// calling thread (the embedded engine works in it: on a loaded machine the
// second leaves out the waits for a free core).
// When `lados` is given, the engine's counts of the rows each side inserted,
// updated and deleted (taken outside the timing) must agree in every pair:
// `iguais` tells, `diferenca` shows the first pair that did not.
struct Tempos {
    std::vector<double> programa, referencia;
    std::vector<double> cpuPrograma, cpuReferencia;
    bool iguais = true;
    std::string diferenca;
};
// The counts so far of every attachment a side writes through.
struct Lados {
    std::function<Contagens()> programa, referencia;
    std::function<std::string(const Contagens&)> descrever;
};
Tempos alternar(int pares, const std::function<void()>& preparar, const std::function<void()>& programa,
                const std::function<void()>& referencia, const Lados* lados = nullptr);
// The counts of several attachments added up.
Contagens somar(Motor& m, std::initializer_list<Firebird::IAttachment*> anexos);

double mediana(std::vector<double> v);
double ms(Relogio::time_point a, Relogio::time_point b);

}  // namespace bench
