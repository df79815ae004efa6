// abrir_banco <engine folder> <file>: opens the file embedded and reads one row.
#include "db/conexao.h"
#include "db/motor.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    try {
        db::prepararMotorEmbutido(QString::fromLocal8Bit(argv[1]));
        db::Parametros p;
        p.arquivo = QString::fromLocal8Bit(argv[2]);
        db::Conexao c;
        c.abrir(p);
        db::Consulta q(c, QStringLiteral("select count(*) as N from rdb$database"));
        q.proxima();
        std::cout << q.inteiro(QStringLiteral("N")) << std::endl;
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return 1;
    }
}
