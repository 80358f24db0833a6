// PloPeerService: the web service's interface, as input for the gSOAP code generator.
// It builds an independent SOAP 1.1 RPC/encoded server for the online tests. Structures are
// declared in wire order (gSOAP writes fields in declaration order); "_USCORE" is how gSOAP
// spells an underscore of a wire name, and "return_" stands for the element "return".
// gSOAP reads its directives from comments that start "//gsoap": the layout stays as it is.
// clang-format off

//gsoap ns service name: PloPeer
//gsoap ns service style: rpc
//gsoap ns service encoding: encoded
//gsoap ns service namespace: urn:ActionWebService
//gsoap ns schema namespace: urn:ActionWebService

struct ArrayOfString {
    char **__ptr;
    int    __size;
};

struct ns__VersionStruct {
    char                 *url;
    char                 *version;
    char                 *platform;
    struct ArrayOfString *messages;
};

struct ns__AccountStruct {
    int    zivodadozi_USCOREid;
    char  *last_USCOREname;
    time_t updated_USCOREat;
    char  *time_USCOREzone;
    char  *email;
    char  *username;
    char  *first_USCOREname;
    time_t created_USCOREat;
};

struct ns__AuthStruct {
    struct ns__AccountStruct *account;
    struct ArrayOfString     *messages;
};

// The game of SaveGame and of both FindBestGame answers.
struct ns__GameStruct {
    int    lpm;
    int    zivodadozi_USCOREid;
    int    lines;
    char  *qpf;
    char  *qvr;
    int    score;
    int    duration;
    char  *mode;
    time_t time;
    char  *username;
    int    qpm;
    int    level;
};

struct ns__CheckVersionResponse { struct ns__VersionStruct *return_; };
struct ns__AuthenticateResponse { struct ns__AuthStruct *return_; };
struct ns__SaveGameResponse { bool return_; };
struct ns__FindBestGameResponse { struct ns__GameStruct *return_; };
struct ns__FindBestGameByZivodadoziIdResponse { struct ns__GameStruct *return_; };

int ns__CheckVersion(char *api_USCOREaccess_USCOREkey, char *platform, char *version,
                     struct ns__CheckVersionResponse *out);
int ns__Authenticate(char *api_USCOREaccess_USCOREkey, char *username, char *password, char *version,
                     struct ns__AuthenticateResponse *out);
int ns__SaveGame(char *api_USCOREaccess_USCOREkey, int zivodadozi_USCOREid, struct ns__GameStruct *game,
                 struct ns__SaveGameResponse *out);
int ns__FindBestGame(char *api_USCOREaccess_USCOREkey, char *mode, char *period,
                     struct ns__FindBestGameResponse *out);
int ns__FindBestGameByZivodadoziId(char *api_USCOREaccess_USCOREkey, int zivodadozi_USCOREid, char *mode,
                                   char *period, struct ns__FindBestGameByZivodadoziIdResponse *out);
