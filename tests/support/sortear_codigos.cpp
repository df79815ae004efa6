// sortear_codigos <engine folder> <host or ""> <file> <keys,comma-separated> <n>
// Connects, prints "pronto", waits for a line on the standard input, then
// draws n codes of every key in turn and prints "key code" per draw. The
// server password comes from OMBRISA_SENHA.
#include "core/codigos.h"
#include "db/motor.h"

#include <QCoreApplication>
#include <QStringList>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 6)
        return 2;
    try {
        db::prepararMotorEmbutido(QString::fromLocal8Bit(argv[1]));
        db::Parametros p;
        p.host = QString::fromLocal8Bit(argv[2]);
        p.arquivo = QString::fromLocal8Bit(argv[3]);
        p.senha = qEnvironmentVariable("OMBRISA_SENHA");
        const QStringList chaves = QString::fromLocal8Bit(argv[4]).split(QLatin1Char(','));
        const int n = std::stoi(argv[5]);
        db::Conexao econexao2(db::Modo::AutoCommit);
        econexao2.abrir(p);
        std::cout << "pronto" << std::endl;
        std::string linha;
        std::getline(std::cin, linha);
        for (int i = 0; i < n; ++i)
            for (const QString& chave : chaves)
                std::cout << chave.toStdString() << ' ' << core::codifica(econexao2, chave).toStdString() << '\n';
        std::cout.flush();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
