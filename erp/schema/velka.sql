-- Schema VELKA: system configuration, session hand-off rows, company permissions, error texts.

-- Rows the host writes for the plug-in before handing its connection over.
CREATE TABLE VELKA_SESSION (
    NAME    VARCHAR2(100) NOT NULL,
    C_VALUE VARCHAR2(4000),
    N_VALUE REAL,
    D_VALUE DATE DEFAULT NULL
);
CREATE INDEX VELKA_SESSION_NAME ON VELKA_SESSION (NAME);

-- System configuration: exactly one row; MOEDA_NACIONAL is the index code of the national currency
-- (VELKA_FIN.INDICE).
CREATE TABLE CONFIG_VELKA (
    ID_CONFIG      INTEGER PRIMARY KEY DEFAULT 1 CHECK (ID_CONFIG = 1),
    MOEDA_NACIONAL INTEGER,
    NOME_SISTEMA   VARCHAR2(60) DEFAULT 'Velka'
);
INSERT INTO CONFIG_VELKA (ID_CONFIG, MOEDA_NACIONAL) VALUES (1, 1);

-- Companies (VELKA_FIS.EMPRESA) each database user may see. USUARIO is the user name in upper case.
CREATE TABLE USUARIO_EMPRESA (
    USUARIO        VARCHAR2(30) NOT NULL,
    CODIGO_EMPRESA INTEGER NOT NULL,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);

-- The companies the connected user may see. velka_usuario_conectado() is registered on every
-- connection of the embedded database and returns the connected user (Oracle's USER).
CREATE VIEW EMPRESAS_PERMITIDAS AS
    SELECT CODIGO_EMPRESA
      FROM USUARIO_EMPRESA
     WHERE USUARIO = velka_usuario_conectado();

-- Friendly texts for error messages: the first row (by SEQUENCIA) whose PADRAO occurs in the
-- message (exact case) gives the text shown to the user.
CREATE TABLE MENSAGEM_ERRO (
    SEQUENCIA INTEGER PRIMARY KEY,
    PADRAO    VARCHAR2(200) NOT NULL,
    MENSAGEM  VARCHAR2(2000) NOT NULL
);
