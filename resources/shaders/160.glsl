// Point light with normal, ambient-occlusion and specular maps; colours stay premultiplied.
uniform sampler2D base_texture;
uniform sampler2D normal_texture;
uniform sampler2D ambient_texture;
uniform sampler2D specular_texture;
uniform float p_ambient_factor;
uniform float p_ambient_texture_factor;
uniform vec3 p_specularColor;
uniform float p_specularPower;
uniform vec3 p_ambientColor;
varying vec4 p_color;
varying vec2 p_textureCoord;
varying vec3 p_lightVec;
varying vec3 p_halfVec;

void main() {
    vec4 base = texture2D(base_texture, p_textureCoord) * p_color;
    vec3 n = normalize(texture2D(normal_texture, p_textureCoord).xyz * 2.0 - 1.0);
    float diffuse = max(dot(n, p_lightVec), 0.0);
    float ao = texture2D(ambient_texture, p_textureCoord).r;
    float ambient = mix(p_ambient_factor, ao * p_ambient_factor, p_ambient_texture_factor);
    float specMask = texture2D(specular_texture, p_textureCoord).r;
    vec3 spec = pow(max(dot(normalize(p_halfVec), n), 0.0), p_specularPower) * p_specularColor *
                specMask;
    vec3 rgb = (ambient + diffuse) * base.rgb + spec * base.a + p_ambientColor * base.a;
    gl_FragColor = vec4(rgb, base.a);
}
